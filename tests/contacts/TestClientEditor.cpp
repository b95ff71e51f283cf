// The contact editor's rules: what a national ID gives, what a save refuses
// and warns about, and what one save writes, on the real database.

#include "ContactsFixture.h"

#include "contacts/ClientEditor.h"
#include "contacts/NationalId.h"

#include <QTest>

// Drives the contact editor's functions from outside: an input starts from the group choices,
// boxes are set by column name, the input is checked or saved, and the written row is read back
// with plain SQL. The cases share one open database, cleared before each test function and data
// row, so none depends on another's contacts. Refusals come back as a ClientSaveResult, while
// warnings are asked for separately and do not stop a save. That result is also a column of the
// data tables, for which QtTest needs the metatype.
Q_DECLARE_METATYPE(ClientSaveResult)

class TestClientEditor : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // Returns the raw variant, so a caller can tell a null from an empty text or a zero, which
    // toString() and toInt() would blur. The column is joined into the SQL because a bound
    // parameter stands for a value, not for a name.
    QVariant stored(qint64 id, const char *column)
    {
        // Column names of the test's own.
        return f.db.queryValue(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                                   QStringLiteral(" FROM MYN_ClientInfo WHERE ID = ?"),
                               id);
    }

    // Fills just the name and the mobile number, which a save demands, on top of a cleared input.
    // A test then changes one box, so a refusal can come from that box alone. Groups must be
    // created and loaded before this call.
    ClientInput validInput(const QList<GroupChoice> &groups)
    {
        ClientInput input = ClearedClientInput(groups);
        input.setText(QStringLiteral("ClientName"), QStringLiteral("李明"));
        input.setText(QStringLiteral("MobilePhone"), QStringLiteral("13800138000"));
        return input;
    }

    // Saves the input as a new contact; callers take an ID above 0 as success. QVERIFY and
    // QCOMPARE leave a function with a bare return, which cannot stand in one that returns a
    // value, so a refusal is printed here and the caller has to check the result.
    qint64 add(const ClientInput &input, const QList<GroupChoice> &groups)
    {
        qint64 id = 0;
        const ClientSaveResult result = SaveClient(f.db, ClientEditMode::Add, 0, input, groups, &id);
        if (result != ClientSaveResult::Done)
            qWarning() << "not saved:" << ClientSaveResultMessage(result);
        return id;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    // Runs before each test function and again before each data row, so a count of 1 or 0 contacts
    // in a test speaks of that row's own save.
    void init() { f.reset(); }

    // An 18-character number has the birthday at characters 7 to 14 and the sex digit at 17; a
    // 15-digit one has a two-digit year, the date at 7 to 12 and the sex digit last. An odd digit
    // gives index 1, an even one 2, and 0 means not known. In 11010519491231002X, 19491231 is the
    // date and the 2 before the X gives index 2.
    void readsNationalId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<int>("sexIndex");
        QTest::addColumn<QString>("birthday"); // empty: no real date
        QTest::newRow("18, X last") << "11010519491231002X" << true << 2 << "1949-12-31";
        // The first 17 digits call for 1 as the last character, yet the facts are read: a wrong
        // check character does not hold back birthday or sex.
        QTest::newRow("18, lower-case x") << "11010519491231001x" << true << 1 << "1949-12-31";
        QTest::newRow("18, blanks around") << "  440301200002290038 " << true << 1 << "2000-02-29";
        QTest::newRow("15 digits") << "110105491231002" << true << 2 << "1949-12-31";
        QTest::newRow("15, odd sex digit") << "320311770706001" << true << 1 << "1977-07-06";
        QTest::newRow("15, letter last") << "32031177070600X" << true << 0 << "1977-07-06";
        // This row and the next two have the right shape but no real date: applies stays true and
        // the sex is still read, so a caller must look at the birthday on its own. 1900 was no
        // leap year, because a century year must divide by 400, as 2000 does.
        QTest::newRow("15, month 13") << "110105491331002" << true << 2 << "";
        QTest::newRow("18, 30 February") << "110105199002300011" << true << 1 << "";
        QTest::newRow("18, 29 February of no leap year") << "110105190002290011" << true << 1 << "";
        QTest::newRow("letter in the middle") << "1101051949A231002X" << false << 0 << "";
        QTest::newRow("blank in the middle") << "110105 949123100 X" << false << 0 << "";
        // The first character is the full-width digit U+FF11, which QChar::isDigit() accepts as a
        // digit, so the reader has to test for the plain 0 to 9.
        QTest::newRow("full-width digit") << QStringLiteral("１10105194912310021") << false << 0 << "";
        QTest::newRow("17 characters") << "11010519491231002" << false << 0 << "";
        QTest::newRow("16 characters") << "1101051949123100" << false << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
    }
    void readsNationalId()
    {
        QFETCH(QString, id);
        QFETCH(bool, applies);
        QFETCH(int, sexIndex);
        QFETCH(QString, birthday);
        const NationalIdFacts facts = ReadNationalId(id);
        QCOMPARE(facts.applies, applies);
        QCOMPARE(facts.sexIndex, sexIndex);
        QCOMPARE(facts.birthday.isValid() ? DbDateText(facts.birthday) : QString(), birthday);
    }

    // The boxes first hold values that disagree with the number, to show that ApplyNationalId
    // overwrites them. Of the three cases, only the number that applies but has no real date gives
    // false; the unreadable one gives true, so the result does not tell whether anything was
    // filled in.
    void nationalIdExitFillsBoxes()
    {
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("Birthday"), QStringLiteral("1980-01-01"));
        input.setText(QStringLiteral("Sex"), QStringLiteral("女"));
        input.setText(QStringLiteral("ClientNationalID"), QStringLiteral("320311770706001"));
        QVERIFY(ApplyNationalId(input));
        QCOMPARE(input.text(QStringLiteral("Birthday")), QStringLiteral("1977-07-06"));
        QCOMPARE(input.text(QStringLiteral("Sex")), QStringLiteral("男"));
        // No real date: the birthday box is emptied, the sex still follows.
        input.setText(QStringLiteral("ClientNationalID"), QStringLiteral("110105491331002"));
        QVERIFY(!ApplyNationalId(input));
        QCOMPARE(input.text(QStringLiteral("Birthday")), QString());
        QCOMPARE(input.text(QStringLiteral("Sex")), QStringLiteral("女"));
        // A letter early on: nothing changes.
        input.setText(QStringLiteral("Birthday"), QStringLiteral("1980-01-01"));
        input.setText(QStringLiteral("ClientNationalID"), QStringLiteral("1101051949A231002X"));
        QVERIFY(ApplyNationalId(input));
        QCOMPARE(input.text(QStringLiteral("Birthday")), QStringLiteral("1980-01-01"));
    }

    // The check character follows from the first 17 digits: each is multiplied by its weight (7 9
    // 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2), and the sum modulo 11 picks from 1 0 X 9 8 7 6 5 4 3 2,
    // counted from 0. For 11010519491231002X the sum is 167, the remainder 2, the character X. For
    // 440524188001010014 they are 195, 8 and 4.
    void checkCharacter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("wrong");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right X") << "11010519491231002X" << false << "X";
        QTest::newRow("right lower-case x") << "11010519491231002x" << false << "X";
        QTest::newRow("right digit") << "440524188001010014" << false << "4";
        QTest::newRow("wrong digit") << "440524188001010015" << true << "4";
        QTest::newRow("X where a digit belongs") << "44052418800101001X" << true << "4";
        QTest::newRow("digit where X belongs") << "110105194912310020" << true << "X";
        QTest::newRow("letter last, not X") << "11010519491231002Y" << true << "X";
        QTest::newRow("15 characters have none") << "110105491231002" << false << "";
        // The letter A among the first 17 characters leaves no sum to form, so the number is not
        // called wrong and no expected character is given.
        QTest::newRow("letters inside are not checked") << "1101051949A231002X" << false << "";
    }
    void checkCharacter()
    {
        QFETCH(QString, id);
        QFETCH(bool, wrong);
        QFETCH(QString, expected);
        QChar check;
        QCOMPARE(HasWrongCheckChar(id, &check), wrong);
        QCOMPARE(check.isNull() ? QString() : QString(check), expected);

        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("ClientNationalID"), id);
        QCOMPARE(SaveWarnings(input).contains(SaveWarning::WrongCheckChar), wrong);
        if (wrong)
            QVERIFY(SaveWarningText(SaveWarning::WrongCheckChar, input).contains(expected));
        // A warning only: the number is saved as typed.
        const qint64 saved = add(input, groups);
        QVERIFY(saved > 0);
        QCOMPARE(stored(saved, "ClientNationalID").toString(), id);
    }

    // Each row varies one box of an otherwise valid input, and its column name is also what the
    // check must report as refused. The rows with Done mark the edge of a rule, so a check that
    // grows too strict fails as well.
    void refusals_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<ClientSaveResult>("result");
        QTest::newRow("empty name") << "ClientName"
                                    << "" << ClientSaveResult::EmptyName;
        QTest::newRow("name of blanks") << "ClientName"
                                        << "  \t" << ClientSaveResult::EmptyName;
        QTest::newRow("empty mobile") << "MobilePhone"
                                      << "" << ClientSaveResult::EmptyMobile;
        QTest::newRow("mobile of blanks") << "MobilePhone"
                                          << "   " << ClientSaveResult::EmptyMobile;
        QTest::newRow("ten digits") << "MobilePhone"
                                    << "1350000000" << ClientSaveResult::BadMobile;
        QTest::newRow("groups of ten digits") << "MobilePhone"
                                              << "135 0000 000" << ClientSaveResult::BadMobile;
        QTest::newRow("letter among the groups") << "MobilePhone"
                                                 << "138 0013 800a" << ClientSaveResult::BadMobile;
        QTest::newRow("hyphen at the end") << "MobilePhone"
                                           << "13800138000-" << ClientSaveResult::BadMobile;
        QTest::newRow("two numbers") << "MobilePhone"
                                     << "13800138000,13900139000" << ClientSaveResult::BadMobile;
        QTest::newRow("no such prefix") << "MobilePhone"
                                        << "02100000000" << ClientSaveResult::BadMobile;
        // Eleven digits alone are not enough: 02100000000 is refused above and this number
        // accepted, so the leading digits decide. With this prefix twelve digits pass too, as the
        // next row shows.
        QTest::newRow("PHS number accepted") << "MobilePhone"
                                             << "03700000000" << ClientSaveResult::Done;
        QTest::newRow("12-digit PHS accepted") << "MobilePhone"
                                               << "037000000000" << ClientSaveResult::Done;
        QTest::newRow("mobile with blanks around") << "MobilePhone"
                                                   << " 13800138000 " << ClientSaveResult::Done;
        QTest::newRow("sex not in the list") << "Sex"
                                             << "M" << ClientSaveResult::BadSex;
        QTest::newRow("group not in the list") << "GroupID"
                                               << "77" << ClientSaveResult::NoSuchGroup;
        // The root has ID 0 and is a node of the tree, but it is not among the group choices, so
        // no contact can be saved into it. The ID -1 is a choice and passes below.
        QTest::newRow("group the root") << "GroupID"
                                        << "0" << ClientSaveResult::NoSuchGroup;
        QTest::newRow("group not a number") << "GroupID"
                                            << "x" << ClientSaveResult::NoSuchGroup;
        QTest::newRow("number slot with letters") << "CustomFieldInt3"
                                                  << "12a" << ClientSaveResult::BadNumber;
        // 99999999999 would fit SQLite's 64-bit integers but lies beyond 2147483647, the top of a
        // 32-bit int, so the check is narrower than what the column could hold.
        QTest::newRow("number slot too big") << "CustomFieldInt3"
                                             << "99999999999" << ClientSaveResult::BadNumber;
        QTest::newRow("ungrouped accepted") << "GroupID"
                                            << "-1" << ClientSaveResult::Done;
    }
    void refusals()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(ClientSaveResult, result);
        f.group(QStringLiteral("客户"), 0, 5);
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(column, value);
        QString refused;
        // The check is run by itself here and the save is tried next; both must give the same
        // result. The refused column lets a caller find the box at fault, and it stays empty on
        // Done.
        QCOMPARE(CheckClientInput(input, groups, &refused), result);
        QCOMPARE(refused, result == ClientSaveResult::Done ? QString() : column);
        QCOMPARE(SaveClient(f.db, ClientEditMode::Add, 0, input, groups), result);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")),
                 result == ClientSaveResult::Done ? 1 : 0);
        QCOMPARE(ClientSaveResultMessage(result).isEmpty(), result == ClientSaveResult::Done);
    }

    void storesTrimmedTextsAndEmptyText()
    {
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("ClientName"), QStringLiteral("  李明 "));
        input.setText(QStringLiteral("MobilePhone"), QStringLiteral(" 13800138000\t"));
        input.setText(QStringLiteral("CompanyName"), QStringLiteral("   "));
        input.setText(QStringLiteral("CustomFieldStr2"), QStringLiteral(" 会员 "));
        const qint64 id = add(input, groups);
        QCOMPARE(stored(id, "ClientName").toString(), QStringLiteral("李明"));
        QCOMPARE(stored(id, "MobilePhone").toString(), QStringLiteral("13800138000"));
        QCOMPARE(stored(id, "CustomFieldStr2").toString(), QStringLiteral("会员"));
        // Every text box is written, an empty one as empty text, not null.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE CompanyName IS NULL OR "
                                        "TelPhone IS NULL OR Remark IS NULL OR CustomFieldStr7 IS NULL OR "
                                        "CnCalendar IS NULL OR Sex IS NULL")),
                 0);
        // toString() gives an empty text for a null too, so this line alone could not tell them
        // apart; the count above does that.
        QCOMPARE(stored(id, "CompanyName").toString(), QString());
        QCOMPARE(stored(id, "GroupID").toInt(), -1); // no groups: "未分组"
    }

    // A number typed or pasted in groups passes the check and is stored
    // plain, as every other contact's number is.
    void mobileTypedInGroupsIsStoredPlain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks") << QStringLiteral("138 0013 8002") << QStringLiteral("13800138002");
        QTest::newRow("hyphens") << QStringLiteral("138-0013-8002") << QStringLiteral("13800138002");
        // An escape takes exactly four hex digits, so the text starts with the ideographic blank
        // U+3000 and then 138, and the next escape is the same blank followed by 0013.
        QTest::newRow("full-width blanks, around too")
            << QStringLiteral("\u3000138\u30000013\u30008002 ") << QStringLiteral("13800138002");
        QTest::newRow("dashes") << QStringLiteral("138\u20130013\uff0d8002") << QStringLiteral("13800138002");
        QTest::newRow("PHS with its area code apart")
            << QStringLiteral("0371-2345678") << QStringLiteral("03712345678");
    }
    void mobileTypedInGroupsIsStoredPlain()
    {
        QFETCH(QString, typed);
        // This local hides the member function stored(), which is why the calls below go through
        // this->.
        QFETCH(QString, stored);
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("MobilePhone"), typed);
        QCOMPARE(CheckClientInput(input, groups), ClientSaveResult::Done);
        const qint64 id = add(input, groups);
        QVERIFY(id > 0);
        QCOMPARE(this->stored(id, "MobilePhone").toString(), stored);

        // A contact stored in groups earlier (an import) can be edited: the
        // save stores its number plain.
        f.db.execute(QStringLiteral("UPDATE MYN_ClientInfo SET MobilePhone = ? WHERE ID = ?"), typed, id);
        // The UPDATE above goes around the editor and puts the grouped text straight into the row.
        // Only the remark changes after loading, so the plain number read back shows that a save
        // also tidies boxes nobody touched.
        ClientInput loaded;
        QVERIFY(LoadClientInput(f.db, id, groups, &loaded));
        loaded.setText(QStringLiteral("Remark"), QStringLiteral("改过"));
        QCOMPARE(SaveClient(f.db, ClientEditMode::Edit, id, loaded, groups), ClientSaveResult::Done);
        QCOMPARE(this->stored(id, "MobilePhone").toString(), stored);
        QCOMPARE(this->stored(id, "Remark").toString(), QStringLiteral("改过"));
    }

    // Date, tick and lunar text depend on each other. An empty or unreadable date is not refused:
    // it is stored as null and drops the tick to 0. The lunar text is made only for a ticked date
    // inside the table's range, whose last day is 2050-12-31; outside it the date and the tick are
    // kept, the text is empty and a warning is raised.
    void birthdayBlock_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<bool>("lunarTicked");
        QTest::addColumn<QString>("storedBirthday"); // "null" for null
        QTest::addColumn<int>("storedLunar");
        QTest::addColumn<QString>("lunarText");
        QTest::addColumn<bool>("outOfRange");
        QTest::newRow("solar") << "1990-03-07" << false << "1990-03-07" << 0 << "" << false;
        QTest::newRow("lunar") << "1990-03-07" << true << "1990-03-07" << 1 << "二月十一" << false;
        // 2001 had its fourth lunar month twice. The second one began on 23 May, so 27 May is its
        // fifth day, and 闰 marks the repeated month.
        QTest::newRow("lunar in a leap month") << "2001-05-27" << true << "2001-05-27" << 1 << "闰四初五" << false;
        QTest::newRow("lunar, slashes") << "2001/5/27" << true << "2001-05-27" << 1 << "闰四初五" << false;
        QTest::newRow("lunar, last day of the table")
            << "2050-12-31" << true << "2050-12-31" << 1 << "冬月十八" << false;
        QTest::newRow("lunar before 1901") << "1900-06-01" << true << "1900-06-01" << 1 << "" << true;
        QTest::newRow("lunar after 2050") << "2051-01-01" << true << "2051-01-01" << 1 << "" << true;
        QTest::newRow("empty, lunar ticked") << "" << true << "null" << 0 << "" << false;
        QTest::newRow("unreadable, lunar ticked") << "1990-02-30" << true << "null" << 0 << "" << false;
        QTest::newRow("words") << "生日" << false << "null" << 0 << "" << false;
    }
    void birthdayBlock()
    {
        QFETCH(QString, birthday);
        QFETCH(bool, lunarTicked);
        QFETCH(QString, storedBirthday);
        QFETCH(int, storedLunar);
        QFETCH(QString, lunarText);
        QFETCH(bool, outOfRange);
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("Birthday"), birthday);
        input.setTicked(QStringLiteral("IsCnCalendar"), lunarTicked);
        QCOMPARE(SaveWarnings(input).contains(SaveWarning::LunarOutOfRange), outOfRange);
        const qint64 id = add(input, groups);
        const QVariant date = stored(id, "Birthday");
        QCOMPARE(date.isNull() ? QStringLiteral("null") : date.toString(), storedBirthday);
        QCOMPARE(stored(id, "IsCnCalendar").toInt(), storedLunar);
        QCOMPARE(stored(id, "CnCalendar").toString(), lunarText);
        QVERIFY(!stored(id, "CnCalendar").isNull());
    }

    // The kind of a slot shows in its column name and decides what happens to the content: texts
    // are trimmed, an empty number box becomes 0, a date that does not exist becomes null, and a
    // tick is stored as 1 or 0.
    void customSlotsByKind()
    {
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        ClientInput input = validInput(groups);
        input.setText(QStringLiteral("CustomFieldStr0"), QStringLiteral(" VIP "));
        input.setText(QStringLiteral("CustomFieldInt1"), QStringLiteral(" -42 "));
        input.setText(QStringLiteral("CustomFieldInt2"), QString()); // emptied box
        input.setText(QStringLiteral("CustomFieldDT3"), QStringLiteral("2024-02-29"));
        input.setText(QStringLiteral("CustomFieldDT4"), QStringLiteral("2023-02-29"));
        input.setTicked(QStringLiteral("CustomFieldBL5"), true);
        const qint64 id = add(input, groups);
        QCOMPARE(stored(id, "CustomFieldStr0").toString(), QStringLiteral("VIP"));
        QCOMPARE(stored(id, "CustomFieldInt1").toInt(), -42);
        // Compared as a variant, because toInt() gives 0 for a null as well and would hide a slot
        // left null.
        QCOMPARE(stored(id, "CustomFieldInt2"), QVariant(qint64(0)));
        QCOMPARE(stored(id, "CustomFieldInt7"), QVariant(qint64(0))); // never touched
        QCOMPARE(stored(id, "CustomFieldDT3").toString(), QStringLiteral("2024-02-29"));
        QVERIFY(stored(id, "CustomFieldDT4").isNull());
        QCOMPARE(stored(id, "CustomFieldBL5").toInt(), 1);
        QCOMPARE(stored(id, "CustomFieldBL6").toInt(), 0);
    }

    void groupDefaults()
    {
        // No groups: "未分组"; else the first group in table order.
        QCOMPARE(ClearedClientInput(LoadGroupChoices(f.db)).groupId(), -1);
        // Group 7 is added first and is the parent of 3, yet 3 leads the choices: the list follows
        // neither the tree nor the order of adding. With -1 at the end, the three entries are 3, 7
        // and -1.
        f.group(QStringLiteral("乙"), 0, 7);
        f.group(QStringLiteral("甲"), 7, 3);
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.constFirst().name, QStringLiteral("甲"));
        QCOMPARE(groups.constLast().id, -1);
        QCOMPARE(ClearedClientInput(groups).groupId(), 3);

        // A contact at the root or in a deleted group shows, and is saved
        // into, the first listed group; a listed group stays.
        const qint64 atRoot = f.client(0, QStringLiteral("根"));
        const qint64 gone = f.client(99, QStringLiteral("旧"));
        const qint64 inGroup = f.client(7, QStringLiteral("乙员"));
        for (const auto &[id, group] : {std::pair{atRoot, 3}, std::pair{gone, 3}, std::pair{inGroup, 7}}) {
            ClientInput input;
            QVERIFY(LoadClientInput(f.db, id, groups, &input));
            QCOMPARE(input.groupId(), group);
            // client() writes just a name and a group, so without a mobile number here the save
            // would be refused with EmptyMobile.
            input.setText(QStringLiteral("MobilePhone"), QStringLiteral("13800138000"));
            QCOMPARE(SaveClient(f.db, ClientEditMode::Edit, id, input, groups), ClientSaveResult::Done);
            QCOMPARE(stored(id, "GroupID").toInt(), group);
        }
    }

    void editKeepsWhatItDoesNotChange()
    {
        f.group(QStringLiteral("客户"), 0, 4);
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        // Inserted directly, so the row can hold what a save would not write: blanks around texts,
        // a sex outside the list and a lunar text that does not belong to the birthday.
        f.db.execute(QStringLiteral(
            "INSERT INTO MYN_ClientInfo (ID, GroupID, ClientName, Sex, Birthday, MobilePhone, CompanyName, "
            "CustomFieldStr6, CustomFieldInt6, CustomFieldDT6, CustomFieldBL6, IsCnCalendar, CnCalendar) "
            "VALUES (9, 4, ' 王 ', '未知', '1985-10-01', '13900000000', ' 墨云 ', 'x', 12, "
            "'2020-01-02', 1, 1, '旧文字')"));
        ClientInput input;
        QVERIFY(LoadClientInput(f.db, 9, groups, &input));
        QCOMPARE(input.text(QStringLiteral("ClientName")), QStringLiteral("王"));
        QCOMPARE(input.text(QStringLiteral("Sex")), QString()); // neither 男 nor 女
        QCOMPARE(input.text(QStringLiteral("Birthday")), QStringLiteral("1985-10-01"));
        QCOMPARE(input.text(QStringLiteral("CustomFieldInt6")), QStringLiteral("12"));
        QVERIFY(input.ticked(QStringLiteral("CustomFieldBL6")));
        input.setText(QStringLiteral("Remark"), QStringLiteral("改过"));
        // The save writes the loaded boxes as well as the changed one, so what loading altered
        // reaches the row: 墨云 loses its blanks and 未知 ends as an empty text.
        QCOMPARE(SaveClient(f.db, ClientEditMode::Edit, 9, input, groups), ClientSaveResult::Done);
        QCOMPARE(stored(9, "Remark").toString(), QStringLiteral("改过"));
        QCOMPARE(stored(9, "CompanyName").toString(), QStringLiteral("墨云"));
        QCOMPARE(stored(9, "CustomFieldStr6").toString(), QStringLiteral("x"));
        QCOMPARE(stored(9, "CustomFieldInt6").toInt(), 12);
        QCOMPARE(stored(9, "CustomFieldDT6").toString(), QStringLiteral("2020-01-02"));
        QCOMPARE(stored(9, "CustomFieldBL6").toInt(), 1);
        // The lunar text is made again from the birthday.
        QCOMPARE(stored(9, "CnCalendar").toString(), QStringLiteral("八月十七"));
        QCOMPARE(stored(9, "Sex").toString(), QString());

        // A contact deleted meanwhile is not written back, and says so.
        f.db.exec(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE ID = 9"));
        // The input still holds the values loaded before the delete. An edit must not turn into an
        // add, which the count of 0 confirms.
        QCOMPARE(SaveClient(f.db, ClientEditMode::Edit, 9, input, groups), ClientSaveResult::NoSuchClient);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 0);
        QVERIFY(!LoadClientInput(f.db, 9, groups, &input));
        // The input is valid and contact 9 is gone, so ReadOnly shows that the mode is judged
        // ahead of the missing row.
        QCOMPARE(SaveClient(f.db, ClientEditMode::Browse, 9, validInput(groups), groups), ClientSaveResult::ReadOnly);
    }

    // Quotes, LIKE wildcards, brackets and pieces of SQL must come back exactly as typed. This
    // holds as long as texts reach the statements as bound values; joined into the SQL, a single
    // quote would end the literal.
    void hostileTextsRoundTrip()
    {
        const QList<GroupChoice> groups = LoadGroupChoices(f.db);
        const QStringList texts{QStringLiteral("O'Brien \"Bob\""), QStringLiteral("100%_off"), QStringLiteral("[abc]"),
                                QStringLiteral("x'); DROP TABLE MYN_ClientInfo; --"), QStringLiteral("' OR '1'='1")};
        for (const QString &text : texts) {
            ClientInput input = validInput(groups);
            input.setText(QStringLiteral("ClientName"), text);
            input.setText(QStringLiteral("Remark"), text);
            input.setText(QStringLiteral("CustomFieldStr1"), text);
            const qint64 id = add(input, groups);
            QVERIFY(id > 0);
            ClientInput loaded;
            QVERIFY(LoadClientInput(f.db, id, groups, &loaded));
            for (const char *column : {"ClientName", "Remark", "CustomFieldStr1"})
                QCOMPARE(loaded.text(QString::fromLatin1(column)), text);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), int(texts.size()));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included below because a
// class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestClientEditor)
#include "TestClientEditor.moc"
