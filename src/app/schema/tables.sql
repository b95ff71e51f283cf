-- The tables of MoYun.mdb. This file is the one definition of the schema:
-- the build runs it (with seed.sql) to write the shipped database, and the
-- program takes from it the statements that create a missing table.
--
-- Every statement belongs to the table named in the "-- table:" line above
-- it. Conventions: yes/no columns are BOOLEAN holding 0/1; dates are DATE
-- holding "yyyy-MM-dd" text; text limits the program relies on are CHECK
-- constraints; texts compare, group and sort without regard to the case of
-- Latin letters (COLLATE NOCASE), as the program's statements expect.

-- table: MYN_DataVersion
CREATE TABLE MYN_DataVersion (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DataVersion TEXT COLLATE NOCASE CHECK (length(DataVersion) <= 50),
    LastUpDate TEXT COLLATE NOCASE CHECK (length(LastUpDate) <= 50)
);

-- table: MYN_ClientInfo
CREATE TABLE MYN_ClientInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupID INTEGER DEFAULT 0,
    ClientName TEXT COLLATE NOCASE,
    Sex TEXT COLLATE NOCASE,
    Birthday DATE,
    ClientNationalID TEXT COLLATE NOCASE,
    MobilePhone TEXT COLLATE NOCASE,
    TelPhone TEXT COLLATE NOCASE,
    ClientQQ TEXT COLLATE NOCASE,
    ClientMSN TEXT COLLATE NOCASE,
    ClientEmail TEXT COLLATE NOCASE,
    ClientAddress TEXT COLLATE NOCASE,
    CompanyName TEXT COLLATE NOCASE,
    ClientDept TEXT COLLATE NOCASE,
    ClientDuty TEXT COLLATE NOCASE,
    CompanyPhone TEXT COLLATE NOCASE,
    CompanyFax TEXT COLLATE NOCASE,
    CompanyEmail TEXT COLLATE NOCASE,
    CompanyWeb TEXT COLLATE NOCASE,
    CompanyAddress TEXT COLLATE NOCASE,
    CompanyPostalCode TEXT COLLATE NOCASE,
    Remark TEXT COLLATE NOCASE,
    CustomFieldStr0 TEXT COLLATE NOCASE, CustomFieldStr1 TEXT COLLATE NOCASE, CustomFieldStr2 TEXT COLLATE NOCASE, CustomFieldStr3 TEXT COLLATE NOCASE,
    CustomFieldStr4 TEXT COLLATE NOCASE, CustomFieldStr5 TEXT COLLATE NOCASE, CustomFieldStr6 TEXT COLLATE NOCASE, CustomFieldStr7 TEXT COLLATE NOCASE,
    CustomFieldInt0 INTEGER DEFAULT 0, CustomFieldInt1 INTEGER DEFAULT 0,
    CustomFieldInt2 INTEGER DEFAULT 0, CustomFieldInt3 INTEGER DEFAULT 0,
    CustomFieldInt4 INTEGER DEFAULT 0, CustomFieldInt5 INTEGER DEFAULT 0,
    CustomFieldInt6 INTEGER DEFAULT 0, CustomFieldInt7 INTEGER DEFAULT 0,
    CustomFieldDT0 DATE, CustomFieldDT1 DATE, CustomFieldDT2 DATE, CustomFieldDT3 DATE,
    CustomFieldDT4 DATE, CustomFieldDT5 DATE, CustomFieldDT6 DATE, CustomFieldDT7 DATE,
    CustomFieldBL0 BOOLEAN DEFAULT 0, CustomFieldBL1 BOOLEAN DEFAULT 0,
    CustomFieldBL2 BOOLEAN DEFAULT 0, CustomFieldBL3 BOOLEAN DEFAULT 0,
    CustomFieldBL4 BOOLEAN DEFAULT 0, CustomFieldBL5 BOOLEAN DEFAULT 0,
    CustomFieldBL6 BOOLEAN DEFAULT 0, CustomFieldBL7 BOOLEAN DEFAULT 0,
    IsCnCalendar BOOLEAN DEFAULT 0,
    CnCalendar TEXT COLLATE NOCASE CHECK (length(CnCalendar) <= 30)
);
CREATE INDEX MYN_ClientInfo_GroupID ON MYN_ClientInfo (GroupID);
-- The reminder checks look contacts up by the month and day of a stored date
-- (month * 100 + day of "yyyy-M-d" or "yyyy/M/d", zeros or not, a time
-- allowed: app/DateParts.h) and by the lunar birthday text. Their statements
-- repeat these expressions and conditions exactly, or the engine reads every
-- contact instead.
CREATE INDEX MYN_ClientInfo_BirthdayDay ON MYN_ClientInfo ((CASE WHEN substr("Birthday", 5, 1) IN ('-', '/') AND instr(substr("Birthday", 6), substr("Birthday", 5, 1)) > 0 THEN CAST(substr("Birthday", 6) AS INTEGER) * 100 + CAST(substr("Birthday", 6 + instr(substr("Birthday", 6), substr("Birthday", 5, 1))) AS INTEGER) END))
    WHERE "Birthday" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CnCalendar ON MYN_ClientInfo (trim(CnCalendar))
    WHERE ifnull(IsCnCalendar, 0) <> 0;
CREATE INDEX MYN_ClientInfo_CustomFieldDT0Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT0", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT0", 6), substr("CustomFieldDT0", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT0", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT0", 6 + instr(substr("CustomFieldDT0", 6), substr("CustomFieldDT0", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT0" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT1Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT1", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT1", 6), substr("CustomFieldDT1", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT1", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT1", 6 + instr(substr("CustomFieldDT1", 6), substr("CustomFieldDT1", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT1" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT2Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT2", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT2", 6), substr("CustomFieldDT2", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT2", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT2", 6 + instr(substr("CustomFieldDT2", 6), substr("CustomFieldDT2", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT2" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT3Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT3", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT3", 6), substr("CustomFieldDT3", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT3", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT3", 6 + instr(substr("CustomFieldDT3", 6), substr("CustomFieldDT3", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT3" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT4Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT4", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT4", 6), substr("CustomFieldDT4", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT4", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT4", 6 + instr(substr("CustomFieldDT4", 6), substr("CustomFieldDT4", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT4" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT5Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT5", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT5", 6), substr("CustomFieldDT5", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT5", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT5", 6 + instr(substr("CustomFieldDT5", 6), substr("CustomFieldDT5", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT5" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT6Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT6", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT6", 6), substr("CustomFieldDT6", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT6", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT6", 6 + instr(substr("CustomFieldDT6", 6), substr("CustomFieldDT6", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT6" IS NOT NULL;
CREATE INDEX MYN_ClientInfo_CustomFieldDT7Day ON MYN_ClientInfo ((CASE WHEN substr("CustomFieldDT7", 5, 1) IN ('-', '/') AND instr(substr("CustomFieldDT7", 6), substr("CustomFieldDT7", 5, 1)) > 0 THEN CAST(substr("CustomFieldDT7", 6) AS INTEGER) * 100 + CAST(substr("CustomFieldDT7", 6 + instr(substr("CustomFieldDT7", 6), substr("CustomFieldDT7", 5, 1))) AS INTEGER) END))
    WHERE "CustomFieldDT7" IS NOT NULL;


-- table: MYN_GroupInfo
CREATE TABLE MYN_GroupInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    ParentID INTEGER DEFAULT 0
);

-- table: MYN_CustomFields
CREATE TABLE MYN_CustomFields (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    AFieldName TEXT COLLATE NOCASE,
    AFieldCaption TEXT COLLATE NOCASE,
    AFieldType INTEGER DEFAULT 0,
    BasicField BOOLEAN DEFAULT 0,
    ADisplayWidth INTEGER DEFAULT 100
);

-- table: MYN_ViewInfo
CREATE TABLE MYN_ViewInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FieldID INTEGER,
    ViewName TEXT COLLATE NOCASE,
    Display BOOLEAN DEFAULT 0,
    DisplayOrder INTEGER DEFAULT 0
);
CREATE INDEX MYN_ViewInfo_ViewName ON MYN_ViewInfo (ViewName);

-- table: MYN_SmsLibrary
CREATE TABLE MYN_SmsLibrary (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SmsContent TEXT COLLATE NOCASE CHECK (length(SmsContent) <= 255),
    GroupID INTEGER DEFAULT 0
);

-- table: MYN_SmsGroup
CREATE TABLE MYN_SmsGroup (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE CHECK (length(GroupName) <= 20),
    ParentID INTEGER DEFAULT 0
);

-- table: MYN_WakeDefine
CREATE TABLE MYN_WakeDefine (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    AFieldCaption TEXT COLLATE NOCASE CHECK (length(AFieldCaption) <= 255),
    AFieldName TEXT COLLATE NOCASE CHECK (length(AFieldName) <= 255),
    RemindContent TEXT COLLATE NOCASE CHECK (length(RemindContent) <= 255),
    IgnoreYear BOOLEAN DEFAULT 0,
    IgnoreMonth BOOLEAN DEFAULT 0,
    ShowSendSms BOOLEAN DEFAULT 0
);

-- table: MYN_InBox
CREATE TABLE MYN_InBox (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ArticleCount INTEGER DEFAULT 1,
    MobilePhone TEXT COLLATE NOCASE,
    ClientName TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE,
    SendTime TEXT COLLATE NOCASE DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX MYN_InBox_ShowOrder ON MYN_InBox (SendTime, ID DESC);

-- table: MYN_DraftBox
CREATE TABLE MYN_DraftBox (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ArticleCount INTEGER DEFAULT 1,
    MobilePhone TEXT COLLATE NOCASE,
    ClientName TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE,
    SendTime TEXT COLLATE NOCASE DEFAULT (datetime('now', 'localtime')),
    ViceTableSign TEXT COLLATE NOCASE
);
CREATE INDEX MYN_DraftBox_ShowOrder ON MYN_DraftBox (SendTime, ID DESC);

-- table: MYN_OutBox
CREATE TABLE MYN_OutBox (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ArticleCount INTEGER DEFAULT 1,
    MobilePhone TEXT COLLATE NOCASE,
    ClientName TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE,
    SendTime TEXT COLLATE NOCASE DEFAULT (datetime('now', 'localtime')),
    ViceTableSign TEXT COLLATE NOCASE
);
CREATE INDEX MYN_OutBox_ShowOrder ON MYN_OutBox (SendTime, ID DESC);
CREATE INDEX MYN_OutBox_ViceTableSign ON MYN_OutBox (ViceTableSign);

-- table: MYN_SentBox
CREATE TABLE MYN_SentBox (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ArticleCount INTEGER DEFAULT 1,
    MobilePhone TEXT COLLATE NOCASE,
    ClientName TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE,
    SendTime TEXT COLLATE NOCASE DEFAULT (datetime('now', 'localtime')),
    ViceTableSign TEXT COLLATE NOCASE
);
CREATE INDEX MYN_SentBox_ShowOrder ON MYN_SentBox (SendTime, ID DESC);

-- table: MYN_FailedBox
CREATE TABLE MYN_FailedBox (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ArticleCount INTEGER DEFAULT 1,
    MobilePhone TEXT COLLATE NOCASE,
    ClientName TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE,
    SendTime TEXT COLLATE NOCASE DEFAULT (datetime('now', 'localtime')),
    ViceTableSign TEXT COLLATE NOCASE
);
CREATE INDEX MYN_FailedBox_ShowOrder ON MYN_FailedBox (SendTime, ID DESC);

-- table: MYN_ViceTableRecord
CREATE TABLE MYN_ViceTableRecord (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ViceTableSign TEXT COLLATE NOCASE CHECK (length(ViceTableSign) <= 50),
    MobilePhone TEXT COLLATE NOCASE CHECK (length(MobilePhone) <= 15)
);
CREATE INDEX MYN_ViceTableRecord_ViceTableSign ON MYN_ViceTableRecord (ViceTableSign);

-- table: MYN_PageState
-- Where a filed page of a send stands while it is not settled: State 0 it
-- was never submitted, 1 its request went out without a readable answer
-- (the result is unknown: the gateway may have accepted and charged it).
-- A page with a readable answer has no row. SendSign groups the pages of
-- one send, so the send can take its never-submitted pages out again.
CREATE TABLE MYN_PageState (
    ViceTableSign TEXT COLLATE NOCASE PRIMARY KEY CHECK (length(ViceTableSign) <= 50),
    State INTEGER NOT NULL DEFAULT 0,
    SendSign TEXT COLLATE NOCASE
);
CREATE INDEX MYN_PageState_SendSign ON MYN_PageState (SendSign);

-- table: MYN_OptOut
-- Numbers that asked not to be messaged any more (a reply "TD", "退订" ...,
-- or entered by hand): every send leaves them out. A reply "订阅" or "恢复"
-- takes a number off again.
CREATE TABLE MYN_OptOut (
    MobilePhone TEXT COLLATE NOCASE PRIMARY KEY CHECK (length(MobilePhone) <= 20),
    OptOutTime TEXT COLLATE NOCASE,
    SmsContent TEXT COLLATE NOCASE
);
