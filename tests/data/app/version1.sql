-- A database of data version 1, as files of the first release hold it: no
-- MYN_DataVersion, no phrase tables, no reminder table and no lunar
-- birthday columns.
CREATE TABLE MYN_ClientInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupID INTEGER DEFAULT 0,
    ClientName TEXT, Sex TEXT, Birthday DATE, ClientNationalID TEXT, MobilePhone TEXT, TelPhone TEXT,
    ClientQQ TEXT, ClientMSN TEXT, ClientEmail TEXT, ClientAddress TEXT, CompanyName TEXT, ClientDept TEXT,
    ClientDuty TEXT, CompanyPhone TEXT, CompanyFax TEXT, CompanyEmail TEXT, CompanyWeb TEXT,
    CompanyAddress TEXT, CompanyPostalCode TEXT, Remark TEXT,
    CustomFieldStr0 TEXT, CustomFieldStr1 TEXT, CustomFieldStr2 TEXT, CustomFieldStr3 TEXT,
    CustomFieldStr4 TEXT, CustomFieldStr5 TEXT, CustomFieldStr6 TEXT, CustomFieldStr7 TEXT,
    CustomFieldInt0 INTEGER DEFAULT 0, CustomFieldInt1 INTEGER DEFAULT 0,
    CustomFieldInt2 INTEGER DEFAULT 0, CustomFieldInt3 INTEGER DEFAULT 0,
    CustomFieldInt4 INTEGER DEFAULT 0, CustomFieldInt5 INTEGER DEFAULT 0,
    CustomFieldInt6 INTEGER DEFAULT 0, CustomFieldInt7 INTEGER DEFAULT 0,
    CustomFieldDT0 DATE, CustomFieldDT1 DATE, CustomFieldDT2 DATE, CustomFieldDT3 DATE,
    CustomFieldDT4 DATE, CustomFieldDT5 DATE, CustomFieldDT6 DATE, CustomFieldDT7 DATE,
    CustomFieldBL0 BOOLEAN DEFAULT 0, CustomFieldBL1 BOOLEAN DEFAULT 0,
    CustomFieldBL2 BOOLEAN DEFAULT 0, CustomFieldBL3 BOOLEAN DEFAULT 0,
    CustomFieldBL4 BOOLEAN DEFAULT 0, CustomFieldBL5 BOOLEAN DEFAULT 0,
    CustomFieldBL6 BOOLEAN DEFAULT 0, CustomFieldBL7 BOOLEAN DEFAULT 0
);
CREATE TABLE MYN_GroupInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupName TEXT, ParentID INTEGER DEFAULT 0);
CREATE TABLE MYN_CustomFields (ID INTEGER PRIMARY KEY AUTOINCREMENT, AFieldName TEXT, AFieldCaption TEXT,
    AFieldType INTEGER DEFAULT 0, BasicField BOOLEAN DEFAULT 0, ADisplayWidth INTEGER DEFAULT 100);
CREATE TABLE MYN_ViewInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, FieldID INTEGER, ViewName TEXT,
    Display BOOLEAN DEFAULT 0, DisplayOrder INTEGER DEFAULT 0);
CREATE TABLE MYN_InBox (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArticleCount INTEGER DEFAULT 1, MobilePhone TEXT,
    ClientName TEXT, SmsContent TEXT, SendTime TEXT);
CREATE TABLE MYN_DraftBox (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArticleCount INTEGER DEFAULT 1, MobilePhone TEXT,
    ClientName TEXT, SmsContent TEXT, SendTime TEXT, ViceTableSign TEXT);
CREATE TABLE MYN_OutBox (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArticleCount INTEGER DEFAULT 1, MobilePhone TEXT,
    ClientName TEXT, SmsContent TEXT, SendTime TEXT, ViceTableSign TEXT);
CREATE TABLE MYN_SentBox (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArticleCount INTEGER DEFAULT 1, MobilePhone TEXT,
    ClientName TEXT, SmsContent TEXT, SendTime TEXT, ViceTableSign TEXT);
CREATE TABLE MYN_FailedBox (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArticleCount INTEGER DEFAULT 1, MobilePhone TEXT,
    ClientName TEXT, SmsContent TEXT, SendTime TEXT, ViceTableSign TEXT);
CREATE TABLE MYN_ViceTableRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ViceTableSign TEXT CHECK (length(ViceTableSign) <= 50), MobilePhone TEXT CHECK (length(MobilePhone) <= 15));

INSERT INTO MYN_GroupInfo (GroupName, ParentID) VALUES ('客户', 0);
INSERT INTO MYN_ClientInfo (GroupID, ClientName, Sex, Birthday, MobilePhone)
    VALUES (1, '张三', '男', '1980-05-01', '13800138000');
INSERT INTO MYN_ClientInfo (GroupID, ClientName, Sex, MobilePhone) VALUES (-1, '李四', '女', '13900139000');
INSERT INTO MYN_SentBox (ArticleCount, SmsContent, SendTime, ViceTableSign)
    VALUES (2, '会议改到周五', '2010-06-01 10:00:00', '{6F9619FF-8B86-D011-B42D-00C04FC964FF}');
