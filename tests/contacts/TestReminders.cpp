// The birthday and custom date checks and the reminder definitions, on a
// copy of the shipped database.

#include "ContactsFixture.h"

#include "app/Schema.h"
#include "contacts/ReminderChecks.h"
#include "contacts/WakeDefinitions.h"

#include <QTest>

// Each check runs against one shared ContactsFixture, f, so the cases depend on init() putting it
// back first. A case fills contacts and definitions through the small helpers, calls the check
// with a fixed date instead of today's, and compares the notice that comes back. Qt Test runs a
// function named x once per row of x_data(), with init() before every row.
class TestReminders : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // Every contact is called 'x', since the checks are judged by numbers and dates alone. The
    // birthday is a QVariant so that a row can pass an empty one for a contact without a birthday.
    void contact(const QString &mobile, const QVariant &birthday, bool lunar = false, const QString &lunarText = {})
    {
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone, Birthday, IsCnCalendar, "
                                    "CnCalendar) VALUES ('x', ?, ?, ?, ?)"),
                     mobile, birthday, lunar, lunarText);
    }
    // The column name goes in through arg() because SQL can't bind a name as a parameter, while
    // the number and date are bound. The field must therefore be a real column of MYN_ClientInfo.
    void customDate(const QString &mobile, const QString &field, const QString &date)
    {
        f.db.execute(
            QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone, %1) VALUES ('x', ?, ?)").arg(field),
            mobile, date);
    }
    // A date slot must be displayed before AddWakeDefinition accepts it, so this comes first in
    // cases that add one. An unknown field name makes the subquery NULL, which matches no row, and
    // nothing changes.
    void switchOn(const QString &field)
    {
        f.db.execute(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID = "
                                    "(SELECT ID FROM MYN_CustomFields WHERE AFieldName = ?)"),
                     field);
    }
    // The caption is fixed, and it comes back as the title of the notice. Cases that need another
    // caption overwrite it on the returned value.
    static WakeDefinition definition(const QString &field, const QString &content, bool ignoreYear = false,
                                     bool ignoreMonth = false, bool showSendSms = false)
    {
        WakeDefinition d;
        d.caption = QStringLiteral("纪念日");
        d.fieldName = field;
        d.content = content;
        d.ignoreYear = ignoreYear;
        d.ignoreMonth = ignoreMonth;
        d.showSendSms = showSendSms;
        return d;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init()
    {
        f.reset();
        // Deleting the rows alone would let AUTOINCREMENT go on from the highest id used. Removing
        // the sqlite_sequence entry as well makes the next definition number 1, which
        // foreignColumnsAreSkipped() relies on.
        f.db.exec(
            QStringLiteral("DELETE FROM MYN_WakeDefine; DELETE FROM sqlite_sequence WHERE name = 'MYN_WakeDefine'"));
    }

    void birthdays_data()
    {
        // The column names and types must match the QFETCH lines in birthdays(), as Qt Test looks
        // them up by name at run time.
        QTest::addColumn<QVariant>("birthday");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<QString>("lunarText");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("found");
        // Day and month are both below 13 and differ, so a swapped reading gives another valid
        // date, 3 July, which a row below rules out.
        const QDate march7(2026, 3, 7);
        QTest::newRow("stored form") << QVariant(QStringLiteral("1990-03-07")) << false << "" << march7 << true;
        QTest::newRow("older file, no zeros") << QVariant(QStringLiteral("1990-3-7")) << false << "" << march7 << true;
        QTest::newRow("older file, slashes") << QVariant(QStringLiteral("1990/3/7")) << false << "" << march7 << true;
        QTest::newRow("with a time") << QVariant(QStringLiteral("1990-03-07 00:00:00")) << false << "" << march7
                                     << true;
        QTest::newRow("the day after") << QVariant(QStringLiteral("1990-03-07")) << false << "" << QDate(2026, 3, 8)
                                       << false;
        // Without leading zeros 3-7 and 3-17 share their beginning and their last digit, so a
        // loose text comparison could confuse them.
        QTest::newRow("3-17 is not 3-7") << QVariant(QStringLiteral("1990-3-17")) << false << "" << march7 << false;
        QTest::newRow("7 March is not 3 July")
            << QVariant(QStringLiteral("1990-03-07")) << false << "" << QDate(2026, 7, 3) << false;
        QTest::newRow("no birthday") << QVariant() << false << "" << march7 << false;
        // A month and day without a year don't count as a stored date, even though the year plays
        // no part in the match.
        QTest::newRow("no date") << QVariant(QStringLiteral("03-07")) << false << "" << march7 << false;
        // 2025 has no 29 February, so the birthday is announced on the 28th. 2028 has one, so
        // there the 28th stays silent and the 29th announces it.
        QTest::newRow("29 Feb on 28 Feb 2025")
            << QVariant(QStringLiteral("1992-02-29")) << false << "" << QDate(2025, 2, 28) << true;
        QTest::newRow("29 Feb not on 28 Feb 2028")
            << QVariant(QStringLiteral("1992-02-29")) << false << "" << QDate(2028, 2, 28) << false;
        QTest::newRow("29 Feb on 29 Feb 2028")
            << QVariant(QStringLiteral("1992-02-29")) << false << "" << QDate(2028, 2, 29) << true;
        // The fallback goes to the day before only; announcing on 1 March too would remind twice
        // in one year.
        QTest::newRow("29 Feb not on 1 Mar 2025")
            << QVariant(QStringLiteral("1992-02-29")) << false << "" << QDate(2025, 3, 1) << false;
        // The fallback adds 29 February to the day's birthdays and must not push out those that
        // really fall on the 28th.
        QTest::newRow("28 Feb on 28 Feb 2025")
            << QVariant(QStringLiteral("1992-02-28")) << false << "" << QDate(2025, 2, 28) << true;
        // A lunar birthday goes by its lunar text only.
        QTest::newRow("lunar, other Gregorian date")
            << QVariant(QStringLiteral("1980-01-01")) << true << "四月初一" << QDate(2002, 5, 12) << true;
        // The Gregorian date matches 12 May here, but that day is 四月初一 in the lunar calendar and
        // the text says 腊月初七, so nothing is found.
        QTest::newRow("lunar, Gregorian date of the day")
            << QVariant(QStringLiteral("1980-05-12")) << true << "腊月初七" << QDate(2002, 5, 12) << false;
        QTest::newRow("lunar without a Gregorian date")
            << QVariant() << true << "四月初一" << QDate(2002, 5, 12) << true;
        // 2002 has no leap fourth month, so a birthday in 闰四 is kept in the ordinary fourth month,
        // whose first day is 12 May.
        QTest::newRow("leap month, year without it") << QVariant() << true << "闰四初一" << QDate(2002, 5, 12) << true;
        // 2001 has both: the ordinary fourth month starts on 23 April and the leap one on 23 May.
        // A 闰四 birthday waits for the second, and an ordinary one isn't repeated in it.
        QTest::newRow("leap month, ordinary month of a leap year")
            << QVariant() << true << "闰四初一" << QDate(2001, 4, 23) << false;
        QTest::newRow("leap month, in the leap month")
            << QVariant() << true << "闰四初一" << QDate(2001, 5, 23) << true;
        QTest::newRow("ordinary month, in the leap month")
            << QVariant() << true << "四月初一" << QDate(2001, 5, 23) << false;
        // The third lunar month of 2002 ends on its 29th day, 11 May, so a birthday on the 30th
        // moves to that last day. 10 May is the 28th and too early.
        QTest::newRow("三十 in a 29-day month") << QVariant() << true << "三月三十" << QDate(2002, 5, 11) << true;
        QTest::newRow("三十 not on the 28th") << QVariant() << true << "三月三十" << QDate(2002, 5, 10) << false;
        // The leap month of 2001 runs from 23 May to 20 June, 29 days, so the last-day rule holds
        // in leap months too.
        QTest::newRow("三十 of a 29-day leap month") << QVariant() << true << "闰四三十" << QDate(2001, 6, 20) << true;
    }
    void birthdays()
    {
        QFETCH(QVariant, birthday);
        QFETCH(bool, lunar);
        QFETCH(QString, lunarText);
        QFETCH(QDate, day);
        QFETCH(bool, found);
        contact(QStringLiteral("13800138000"), birthday, lunar, lunarText);
        const std::optional<ReminderNotice> notice = CheckBirthdays(f.db, day);
        // This comparison ends the case when it fails, so the block below reads the optional only
        // when it holds a notice.
        QCOMPARE(notice.has_value(), found);
        if (found) {
            QCOMPARE(notice->mobiles, QStringList{QStringLiteral("13800138000")});
            QCOMPARE(notice->title, QStringLiteral("生日提醒"));
            QCOMPARE(notice->text, QStringLiteral("通讯录中有1个人过生日，需要发送生日祝福吗？"));
            QVERIFY(notice->withLink);
        }
    }

    // N counts every contact found; the lists hold each usable number once.
    void birthdayCountsAndNumbers()
    {
        // Eight of the nine contacts have this birthday. The one born on 2 June must add neither
        // to the count nor to the numbers.
        const QString day = QStringLiteral("1980-06-01");
        contact(QStringLiteral("13800138000"), day);
        contact(QStringLiteral(" 13800138000 "), day); // the same number, as an import may leave it
        contact(QStringLiteral("03712345678"), day);   // PHS
        contact(QStringLiteral("12345"), day);         // no number of either kind
        // An empty number still counts as a contact found, like 12345 above, but neither gets into
        // a list. That's why the text says 8 while the lists hold only four numbers.
        contact(QString(), day);
        contact(QStringLiteral("13900139000"), QStringLiteral("1980-06-02"));
        // Numbers stored in groups, as an address book writes them.
        contact(QStringLiteral("138-0013-8000"), day);
        contact(QStringLiteral("135 0013 5000"), day);
        contact(QStringLiteral("0371-2345679"), day);
        const std::optional<ReminderNotice> notice = CheckBirthdays(f.db, QDate(2026, 6, 1));
        QVERIFY(notice);
        QCOMPARE(notice->contactsFound, 8);
        QCOMPARE(notice->text, QStringLiteral("通讯录中有8个人过生日，需要发送生日祝福吗？"));
        // Three rows reduce to 13800138000 once spaces and hyphens are gone, so it's listed once.
        // The lists keep the order in which the contacts were added.
        QCOMPARE(notice->mobiles, QStringList({QStringLiteral("13800138000"), QStringLiteral("13500135000")}));
        QCOMPARE(notice->phones, QStringList({QStringLiteral("03712345678"), QStringLiteral("03712345679")}));
        // The link carries the cleaned numbers, not the stored spellings, with commas inside a
        // list and a semicolon between the two lists.
        QCOMPARE(ReminderLinkTarget(*notice),
                 QStringLiteral("Tels:=13800138000,13500135000;Phones:=03712345678,03712345679"));
    }

    // Contacts found are not enough for a notice: with no number to send to, there is none, for
    // birthdays and custom dates alike.
    void nothingWithoutAUsableNumber()
    {
        contact(QStringLiteral("12345"), QStringLiteral("1980-06-01"));
        contact(QString(), QStringLiteral("1980-06-01"));
        QVERIFY(!CheckBirthdays(f.db, QDate(2026, 6, 1)));
        switchOn(QStringLiteral("CustomFieldDT0"));
        QCOMPARE(AddWakeDefinition(f.db, definition(QStringLiteral("CustomFieldDT0"), QStringLiteral("到期"), true)),
                 WakeDefineResult::Done);
        // With the year ignored, 2020-06-01 does match 1 June 2026, so only the unusable number
        // can hold this reminder back. The two birthday contacts above are still stored and stay
        // silent as well.
        customDate(QStringLiteral("abc"), QStringLiteral("CustomFieldDT0"), QStringLiteral("2020-06-01"));
        QVERIFY(RunReminderChecks(f.db, QDate(2026, 6, 1), true).isEmpty());
    }

    void customDates_data()
    {
        QTest::addColumn<bool>("ignoreYear");
        QTest::addColumn<bool>("ignoreMonth");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("found");
        // With no flag the whole date must match, ignoring the year leaves month and day, ignoring
        // the month leaves year and day, and ignoring both leaves the day of the month alone.
        const QString may15 = QStringLiteral("2020-05-15");
        QTest::newRow("whole date, that day") << false << false << may15 << QDate(2020, 5, 15) << true;
        QTest::newRow("whole date, a year on") << false << false << may15 << QDate(2021, 5, 15) << false;
        QTest::newRow("whole date, older form") << false << false << "2020-5-15" << QDate(2020, 5, 15) << true;
        QTest::newRow("ignore year, a year on") << true << false << may15 << QDate(2021, 5, 15) << true;
        QTest::newRow("ignore year, a month on") << true << false << may15 << QDate(2021, 6, 15) << false;
        // Custom dates follow the birthday rule for 29 February once the year is ignored.
        QTest::newRow("ignore year, 29 Feb in a common year")
            << true << false << "2020-02-29" << QDate(2021, 2, 28) << true;
        // The year still counts here: 15 August 2020 matches 2020-05-15, but 15 August 2021 does
        // not.
        QTest::newRow("ignore month, same year") << false << true << may15 << QDate(2020, 8, 15) << true;
        QTest::newRow("ignore month, another year") << false << true << may15 << QDate(2021, 8, 15) << false;
        QTest::newRow("ignore month, another day") << false << true << may15 << QDate(2020, 8, 16) << false;
        QTest::newRow("ignore both, any month of any year") << true << true << may15 << QDate(2023, 1, 15) << true;
        QTest::newRow("ignore both, older form") << true << true << "2020/5/15" << QDate(2023, 1, 15) << true;
        QTest::newRow("ignore both, another day") << true << true << may15 << QDate(2023, 1, 16) << false;
    }
    void customDates()
    {
        QFETCH(bool, ignoreYear);
        QFETCH(bool, ignoreMonth);
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        QFETCH(bool, found);
        const QString field = QStringLiteral("CustomFieldDT3");
        switchOn(field);
        int id = 0;
        // The blanks around the content are deliberate: the notice below is expected with the
        // trimmed text. The new row's id comes back through the last argument and must reappear in
        // the notice.
        QCOMPARE(AddWakeDefinition(f.db, definition(field, QStringLiteral(" 合同到期 "), ignoreYear, ignoreMonth, true),
                                   &id),
                 WakeDefineResult::Done);
        customDate(QStringLiteral("13800138000"), field, stored);
        // This contact holds the same date in a neighbouring slot. Its number would show up in the
        // notice if the check read any column but the one defined.
        customDate(QStringLiteral("13900139000"), QStringLiteral("CustomFieldDT4"), stored); // another slot
        // The birthday check is on as well, but neither contact is given a birthday, so the custom
        // reminder is the only notice possible.
        const QList<ReminderNotice> notices = RunReminderChecks(f.db, day, true);
        QCOMPARE(notices.size(), found ? 1 : 0);
        if (found) {
            const ReminderNotice &notice = notices.constFirst();
            QCOMPARE(notice.title, QStringLiteral("纪念日"));
            QCOMPARE(notice.text, QStringLiteral("合同到期"));
            QCOMPARE(notice.mobiles, QStringList{QStringLiteral("13800138000")});
            QCOMPARE(notice.definitionId, id);
            // The link follows showSendSms, which was set above. birthdaySwitchOff() leaves it
            // unset and expects no link.
            QVERIFY(notice.withLink);
        }
    }

    // BirthdayRemind off: no birthday popup, the custom reminders still run.
    void birthdaySwitchOff()
    {
        switchOn(QStringLiteral("CustomFieldDT0"));
        QCOMPARE(AddWakeDefinition(f.db, definition(QStringLiteral("CustomFieldDT0"), QStringLiteral("到期"), true)),
                 WakeDefineResult::Done);
        // One contact has both dates on 1 June, so the same day yields two notices, and switching
        // birthdays off must remove exactly one.
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo (MobilePhone, Birthday, CustomFieldDT0) "
                                    "VALUES ('13800138000', '1980-06-01', '2020-06-01')"));
        QStringList titles;
        for (const ReminderNotice &notice : RunReminderChecks(f.db, QDate(2026, 6, 1), true))
            titles << notice.title;
        // The order matters too: the birthday notice comes before those of the definitions.
        QCOMPARE(titles, (QStringList{QStringLiteral("生日提醒"), QStringLiteral("纪念日")}));
        const QList<ReminderNotice> off = RunReminderChecks(f.db, QDate(2026, 6, 1), false);
        QCOMPARE(off.size(), 1);
        QCOMPARE(off.constFirst().title, QStringLiteral("纪念日"));
        QVERIFY(!off.constFirst().withLink);
    }

    // A definition row naming anything but a custom date slot never reaches
    // a statement; the others still run.
    void foreignColumnsAreSkipped()
    {
        // The rows are inserted directly because AddWakeDefinition refuses a field that isn't a
        // date slot. This name would change the meaning of a query if it were used as a column;
        // bound as a value, it's stored just as written.
        f.db.execute(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, RemindContent, IgnoreYear) "
                                    "VALUES ('a', ?, 'x', 1)"),
                     QStringLiteral("Birthday) = 1 OR (1"));
        f.db.execute(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, RemindContent, IgnoreYear) "
                                    "VALUES ('b', 'CustomFieldStr0', 'x', 1)"));
        // Surrounding blanks and lower case don't disqualify a slot name: this one is still taken
        // as CustomFieldDT1 and gives the single notice.
        f.db.execute(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, RemindContent, IgnoreYear) "
                                    "VALUES ('c', ' customfielddt1 ', 'y', 1)"));
        customDate(QStringLiteral("13800138000"), QStringLiteral("CustomFieldDT1"), QStringLiteral("2000-06-01"));
        QList<WakeDefinition> skipped;
        const QList<ReminderNotice> notices = RunReminderChecks(f.db, QDate(2026, 6, 1), true, &skipped);
        QCOMPARE(skipped.size(), 2);
        // Skipped definitions are reported in the order of their ids, and the first is 1 because
        // init() restarted the numbering.
        QCOMPARE(skipped.at(0).id, 1);
        QCOMPARE(skipped.at(1).fieldName, QStringLiteral("CustomFieldStr0"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.constFirst().title, QStringLiteral("c"));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // One character over the limit. The limit counts characters, not bytes: 255 of these take
        // 765 bytes in UTF-8 and are still accepted in the last row.
        const QString longText(256, QChar(u'字'));
        // A caption of blanks counts as missing and is answered as if no field had been chosen.
        QTest::newRow("no caption") << " "
                                    << "CustomFieldDT0"
                                    << "x" << int(WakeDefineResult::NoField) << "请选择自定义字段！";
        QTest::newRow("no content") << "日期1"
                                    << "CustomFieldDT0"
                                    << "  " << int(WakeDefineResult::EmptyContent) << "请输入提醒内容！";
        // addRefusals() switches on slots 0 and 1 but not 2, so this one is refused although it's
        // a real date slot.
        QTest::newRow("slot switched off") << "日期3"
                                           << "CustomFieldDT2"
                                           << "x" << int(WakeDefineResult::NoField) << "请选择自定义字段！";
        // This field is switched on in addRefusals(), so the refusal can only come from its not
        // being a date slot.
        QTest::newRow("not a date slot") << "文本"
                                         << "CustomFieldStr0"
                                         << "x" << int(WakeDefineResult::NoField) << "请选择自定义字段！";
        // A field can have one definition only. Names are compared without regard to case, and
        // different flags or text don't make a second one acceptable.
        QTest::newRow("same field, other flags and text")
            << "日期1"
            << "customfielddt0"
            << "y" << int(WakeDefineResult::SameField) << "选择的提醒字段已存在！";
        QTest::newRow("too long") << "日期2"
                                  << "CustomFieldDT1" << longText << int(WakeDefineResult::ContentTooLong)
                                  << "提醒内容不能超过255个字！";
        QTest::newRow("longest") << "日期2"
                                 << "CustomFieldDT1" << longText.left(255) << int(WakeDefineResult::Done) << "";
    }
    void addRefusals()
    {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, content);
        QFETCH(int, result);
        QFETCH(QString, message);
        switchOn(QStringLiteral("CustomFieldDT0"));
        switchOn(QStringLiteral("CustomFieldDT1"));
        switchOn(QStringLiteral("CustomFieldStr0"));
        // This definition takes CustomFieldDT0 before the row's own is tried. It gives the
        // same-field row something to clash with and makes the count at the end start from 1.
        QCOMPARE(AddWakeDefinition(f.db, definition(QStringLiteral("CustomFieldDT0"), QStringLiteral("x"))),
                 WakeDefineResult::Done);
        WakeDefinition d = definition(field, content, true, true, true);
        d.caption = caption;
        QCOMPARE(int(AddWakeDefinition(f.db, d)), result);
        QCOMPARE(WakeDefineMessage(WakeDefineResult(result)), message);
        // A refusal must leave no row behind: the count is 2 only when the second definition was
        // accepted.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_WakeDefine")),
                 result == int(WakeDefineResult::Done) ? 2 : 1);
    }

    void addStoresAndDeleteRemoves()
    {
        switchOn(QStringLiteral("CustomFieldDT5"));
        int id = 0;
        // ignoreYear is the only flag left false, so a mix-up with either of the others in storing
        // or loading would show.
        WakeDefinition d = definition(QStringLiteral(" CustomFieldDT5 "), QStringLiteral(" 提醒 "), false, true, true);
        d.caption = QStringLiteral(" 入职日 ");
        QCOMPARE(AddWakeDefinition(f.db, d, &id), WakeDefineResult::Done);
        const QList<WakeDefinition> stored = LoadWakeDefinitions(f.db);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.constFirst().id, id);
        QCOMPARE(stored.constFirst().caption, QStringLiteral("入职日"));
        QCOMPARE(stored.constFirst().fieldName, QStringLiteral("CustomFieldDT5"));
        QCOMPARE(stored.constFirst().content, QStringLiteral("提醒"));
        QVERIFY(!stored.constFirst().ignoreYear);
        QVERIFY(stored.constFirst().ignoreMonth);
        QVERIFY(stored.constFirst().showSendSms);
        // Deleting an id that doesn't exist is reported as such and leaves the stored definition
        // alone, or the next delete couldn't succeed.
        QCOMPARE(DeleteWakeDefinition(f.db, id + 1), WakeDefineResult::NoSuchDefinition);
        QCOMPARE(DeleteWakeDefinition(f.db, id), WakeDefineResult::Done);
        QVERIFY(LoadWakeDefinitions(f.db).isEmpty());
        // With the old one gone the field can be defined again.
        QCOMPARE(AddWakeDefinition(f.db, d), WakeDefineResult::Done);
    }

    // The checks look the contacts up by the indexes the upgrade makes,
    // instead of reading every contact.
    void checksUseTheIndexes_data()
    {
        QTest::addColumn<bool>("ignoreYear");
        QTest::addColumn<bool>("ignoreMonth");
        QTest::newRow("whole date") << false << false;
        QTest::newRow("ignore year") << true << false;
        QTest::newRow("ignore month") << false << true;
        QTest::newRow("ignore both") << true << true;
    }
    void checksUseTheIndexes()
    {
        QFETCH(bool, ignoreYear);
        QFETCH(bool, ignoreMonth);
        // Dropping the index first makes the upgrade build it again, so the plan below uses what
        // UpgradeDataVersion creates.
        f.db.exec(QStringLiteral("DROP INDEX IF EXISTS MYN_ClientInfo_BirthdayDay"));
        UpgradeDataVersion(f.db);
        const auto plan = [this](const CheckStatement &check) {
            // SQLite answers with one row per step of its plan, and the readable description is in
            // column 3, counted from 0. Parameters are numbered from 1, hence i + 1 for a list
            // that starts at 0.
            Statement statement = f.db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + check.sql);
            for (int i = 0; i < check.values.size(); ++i)
                statement.bind(i + 1, check.values.at(i));
            QStringList steps;
            while (statement.step())
                steps << statement.text(3);
            return steps.join(QLatin1Char('\n'));
        };
        const QString birthdays = plan(BirthdayStatement(QDate(2002, 5, 12)));
        // The birthday query has two ways to match, by Gregorian day and by lunar text, and each
        // needs its own index.
        QVERIFY2(birthdays.contains(QStringLiteral("USING INDEX MYN_ClientInfo_BirthdayDay")), qPrintable(birthdays));
        QVERIFY2(birthdays.contains(QStringLiteral("USING INDEX MYN_ClientInfo_CnCalendar")), qPrintable(birthdays));
        // SQLite writes SEARCH for a lookup and SCAN for a pass over a whole table or index. A
        // scan can name an index too, so finding the index names isn't enough.
        QVERIFY2(!birthdays.contains(QStringLiteral("SCAN")), qPrintable(birthdays));
        // No reminder uses slot 7 here, so the upgrade doesn't make its index; it has to be in the
        // database already. On 28 February 2025 a reminder that ignores the year must also take in
        // 29 February, and that has to stay a lookup.
        const QString custom = plan(CustomDateStatement(
            definition(QStringLiteral("CustomFieldDT7"), QStringLiteral("x"), ignoreYear, ignoreMonth),
            QDate(2025, 2, 28)));
        QVERIFY2(custom.contains(QStringLiteral("USING INDEX MYN_ClientInfo_CustomFieldDT7Day")), qPrintable(custom));
        QVERIFY2(!custom.contains(QStringLiteral("SCAN")), qPrintable(custom));
    }

    // An older file gets a custom date slot's index only once a reminder
    // uses the slot: each index costs a pass over the contacts.
    void slotIndexesFollowTheReminders()
    {
        const auto hasIndex = [this](int slot) {
            return f.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                                          "'MYN_ClientInfo_CustomFieldDT%1Day'")
                               .arg(slot)) == 1;
        };
        // The shipped copy has an index for each of the slots 0 to 7. Dropping them, and the
        // birthday index below, gives the state of an older file.
        for (int slot = 0; slot < 8; ++slot)
            f.db.exec(QStringLiteral("DROP INDEX MYN_ClientInfo_CustomFieldDT%1Day").arg(slot));
        f.db.exec(QStringLiteral("DROP INDEX MYN_ClientInfo_BirthdayDay"));
        // The blanks around the name check that the upgrade still recognises slot 5.
        f.db.exec(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, RemindContent) "
                                 "VALUES ('a', ' CustomFieldDT5 ', 'x')"));
        UpgradeDataVersion(f.db);
        QList<int> indexed;
        for (int slot = 0; slot < 8; ++slot)
            if (hasIndex(slot))
                indexed << slot;
        QCOMPARE(indexed, QList<int>{5});
        // The birthday index is made whether or not there are definitions, unlike those of the
        // slots.
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'MYN_ClientInfo_BirthdayDay'")), 1);
        switchOn(QStringLiteral("CustomFieldDT2"));
        QCOMPARE(AddWakeDefinition(f.db, definition(QStringLiteral("CustomFieldDT2"), QStringLiteral("x"))),
                 WakeDefineResult::Done);
        // Adding the definition makes the slot's index at once, without another upgrade.
        QVERIFY(hasIndex(2));
        // Back to the shipped state for the other cases.
        UpgradeDataVersion(f.db);
        // The upgrade alone would restore only the slots that reminders use, 2 and 5, so each
        // index is asked for by name. Slot 7, which no reminder uses, then shows that this worked.
        for (int slot = 0; slot < 8; ++slot)
            EnsureContactIndex(f.db, QStringLiteral("MYN_ClientInfo_CustomFieldDT%1Day").arg(slot));
        QVERIFY(hasIndex(7));
    }

    // Each switched-on date slot is offered once, whatever the number of views.
    void offeredFields()
    {
        switchOn(QStringLiteral("CustomFieldDT6"));
        switchOn(QStringLiteral("CustomFieldStr6"));
        // Copying each row into a second view leaves CustomFieldDT6 switched on twice. A list
        // built per view row would offer it twice.
        f.db.exec(QStringLiteral("INSERT INTO MYN_ViewInfo (FieldID, ViewName, Display, DisplayOrder) "
                                 "SELECT FieldID, '第二视图', Display, DisplayOrder FROM MYN_ViewInfo"));
        const QList<FieldDef> fields = OfferedDateFields(f.db);
        // CustomFieldStr6 is switched on too but is no date slot, so one field remains. Captions
        // count from 1, which makes slot 6 自定义日期7.
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.constFirst().name, QStringLiteral("CustomFieldDT6"));
        QCOMPARE(fields.constFirst().caption, QStringLiteral("自定义日期7"));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReminders)
#include "TestReminders.moc"
