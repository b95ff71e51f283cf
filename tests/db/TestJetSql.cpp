// The SQL the program's statements rely on besides SQLite's own: the Access
// engine's LIKE and the date and text functions, run through the engine on
// one data table.

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"

#include <QTest>

// A list of UTF-8 literals (the project forbids implicit conversions).
inline QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class TestJetSql : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void like_data();
    void like();
    void likeWithEscape();
    void invalidPatternIsAnError();
    void functions_data();
    void functions();
    void numberImportQueries();
    void birthdayQuery();
    void builtInDateStaysAvailable();

private:
    QStringList column(const QString &sql);

    Database m_db;
    FixedClock m_clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5))};
};

void TestJetSql::initTestCase()
{
    QString error;
    QVERIFY2(m_db.open(QStringLiteral(":memory:"), QByteArray(), Database::OpenMode::CreateIfMissing, &error),
             qPrintable(error));
    m_db.setClock(&m_clock);
    // One data table: numbers as an import brings them, birthdays, flags.
    m_db.exec(QStringLiteral(
        "CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, Tel TEXT, Birthday DATE, IsCnCalendar BOOLEAN, "
        "CnCalendar TEXT, Name TEXT);"
        "INSERT INTO People (Tel, Birthday, IsCnCalendar, CnCalendar, Name) VALUES "
        "('13800138000', '1980-03-15', 0, '', 'Zhang'),"
        "('15912345678', '1975-03-16', 0, '', 'li'),"
        "('18655556666', NULL, 1, '二月初六', 'Wang'),"
        "('1,123456789', '2000-03-15 08:00:00', 0, '', 'comma'),"
        "('12345678901', '1990-12-31', 0, '', 'twelve'),"
        "('7551234567', '1991-03-15', 1, '正月初一', 'phs'),"
        "('1012345678', NULL, 0, NULL, 'ten'),"
        "('0755-1234', NULL, 0, NULL, 'dash'),"
        "('abcdefghij', NULL, 0, NULL, 'letters'),"
        "('１３８００１３８０００', NULL, 0, NULL, 'wide')"));
}

QStringList TestJetSql::column(const QString &sql)
{
    QStringList values;
    Statement statement = m_db.prepare(sql);
    while (statement.step())
        values << statement.text(0);
    return values;
}

void TestJetSql::like_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    const QString mobile = QStringLiteral("1[3,5,8][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]");
    QTest::newRow("mobile 138") << "13800138000" << mobile << true;
    QTest::newRow("mobile 159") << "15912345678" << mobile << true;
    QTest::newRow("mobile: comma is in the class") << "1,123456789" << mobile << true;
    QTest::newRow("mobile 12x") << "12345678901" << mobile << false;
    QTest::newRow("mobile too long") << "138001380001" << mobile << false;
    QTest::newRow("mobile too short") << "1380013800" << mobile << false;
    QTest::newRow("mobile with letter") << "1380013800a" << mobile << false;
    QTest::newRow("full-width digits match") << "１３８００１３８０００" << mobile << true;
    QTest::newRow("^ is literal: digits") << "7551234567"
                                          << "%[^0-9]%" << true;
    QTest::newRow("^ is literal: caret") << "abc^"
                                         << "%[^0-9]%" << true;
    QTest::newRow("^ is literal: letters") << "abcdef"
                                           << "%[^0-9]%" << false;
    QTest::newRow("! negates") << "abc"
                               << "[!0-9]%" << true;
    QTest::newRow("! negates digit") << "1bc"
                                     << "[!0-9]%" << false;
    QTest::newRow("% anywhere") << "张三丰"
                                << "%三%" << true;
    QTest::newRow("% empty run") << "张三"
                                 << "张三%" << true;
    QTest::newRow("% no match") << "张三"
                                << "%四%" << false;
    QTest::newRow("_ one character") << "张三"
                                     << "张_" << true;
    QTest::newRow("_ not two") << "张三丰"
                               << "张_" << false;
    QTest::newRow("case ignored") << "Zhang@Example.COM"
                                  << "%example.com" << true;
    QTest::newRow("class range case") << "Q"
                                      << "[a-z]" << true;
    QTest::newRow("* is literal") << "abc"
                                  << "a*" << false;
    QTest::newRow("* literal match") << "a*"
                                     << "a*" << true;
    QTest::newRow("bracketed %") << "50%"
                                 << "50[%]" << true;
    QTest::newRow("bracketed % no") << "500"
                                    << "50[%]" << false;
    QTest::newRow("empty pattern") << ""
                                   << "" << true;
    QTest::newRow("empty text") << ""
                                << "%" << true;
    QTest::newRow("empty text one") << ""
                                    << "_" << false;
    QTest::newRow("backtracking") << "aaab"
                                  << "%a%ab" << true;
    QTest::newRow("trailing run") << "abcabd"
                                  << "%ab_" << true;
    QTest::newRow("- at end is literal") << "-"
                                         << "[a-]" << true;
    QTest::newRow("[] is nothing") << "ab"
                                   << "a[]b" << true;
    QTest::newRow("full-width letters and digits") << "ＡＢＣ１２３"
                                                   << "%bc12%" << true;
    QTest::newRow("ideographic space is a space") << "张　三"
                                                  << "张 三" << true;
    QTest::newRow("case beyond Latin") << "ΣΟΦΙΑ Петров"
                                       << "%σοφια п%" << true;
    QTest::newRow("a character beyond 16 bits is one") << "😀x"
                                                       << "_x" << true;
    QTest::newRow("two-byte and three-byte characters") << "é中ß"
                                                        << "É_ß" << true;
}

void TestJetSql::like()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(m_db.queryValue(QStringLiteral("SELECT ? LIKE ?"), text, pattern).toInt(), matches ? 1 : 0);
    QCOMPARE(JetLikeMatch(pattern, text), matches);
    QCOMPARE(m_db.queryValue(QStringLiteral("SELECT ? NOT LIKE ?"), text, pattern).toInt(), matches ? 0 : 1);
}

void TestJetSql::likeWithEscape()
{
    QCOMPARE(
        m_db.queryValue(QStringLiteral("SELECT ? LIKE ? ESCAPE '\\'"), QStringLiteral("100%"), QStringLiteral("100\\%"))
            .toInt(),
        1);
    QCOMPARE(
        m_db.queryValue(QStringLiteral("SELECT ? LIKE ? ESCAPE '\\'"), QStringLiteral("1000"), QStringLiteral("100\\%"))
            .toInt(),
        0);
    QVERIFY(m_db.queryValue(QStringLiteral("SELECT NULL LIKE '%'")).isNull());
}

void TestJetSql::invalidPatternIsAnError()
{
    bool valid = true;
    QVERIFY(!JetLikeMatch(QStringLiteral("[abc"), QStringLiteral("a"), QChar(), &valid));
    QVERIFY(!valid);
    try {
        m_db.queryValue(QStringLiteral("SELECT 'a' LIKE '[abc'"));
        QFAIL("an unclosed class gave no error");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid pattern string"));
    }
}

void TestJetSql::functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("expected");
    // Each row: an expression over People, the rows by ID 1..3.
    QTest::newRow("Month") << "Month(Birthday)"
                           << "ID <= 4" << utf8List({"3", "3", "", "3"});
    QTest::newRow("Day") << "Day(Birthday)"
                         << "ID <= 4" << utf8List({"15", "16", "", "15"});
    QTest::newRow("Year") << "Year(Birthday)"
                          << "ID <= 4" << utf8List({"1980", "1975", "", "2000"});
    QTest::newRow("Date()") << "Date()"
                            << "ID = 1" << utf8List({"2024-03-15"});
    QTest::newRow("Now()") << "Now()"
                           << "ID = 1" << utf8List({"2024-03-15 09:30:05"});
    QTest::newRow("Left") << "\"Left\"(Tel, 3)"
                          << "ID <= 2" << utf8List({"138", "159"});
    QTest::newRow("Left Chinese") << "\"Left\"(CnCalendar, 2)"
                                  << "ID = 3" << utf8List({"二月"});
    QTest::newRow("Right") << "\"Right\"(Tel, 4)"
                           << "ID <= 2" << utf8List({"8000", "5678"});
    QTest::newRow("Mid") << "Mid(Tel, 4, 4)"
                         << "ID = 1" << utf8List({"0013"});
    QTest::newRow("Mid to end") << "Mid(Tel, 9)"
                                << "ID = 1" << utf8List({"000"});
    QTest::newRow("Len") << "Len(Tel)"
                         << "ID IN (1, 3, 6)" << utf8List({"11", "11", "10"});
    QTest::newRow("Len Chinese") << "Len(CnCalendar)"
                                 << "ID = 3" << utf8List({"4"});
    QTest::newRow("Len NULL") << "Len(CnCalendar)"
                              << "ID = 7" << utf8List({""});
    QTest::newRow("IIf") << "IIf(IsCnCalendar, 'lunar', 'solar')"
                         << "ID <= 3" << utf8List({"solar", "solar", "lunar"});
    QTest::newRow("IIf NULL is false") << "IIf(NULL, 1, 0)"
                                       << "ID = 1" << utf8List({"0"});
    QTest::newRow("UCase LCase") << "UCase(Name) || LCase(Name)"
                                 << "ID = 2" << utf8List({"LIli"});
    QTest::newRow("Month of no date") << "Month(Name)"
                                      << "ID = 1" << utf8List({""});
}

void TestJetSql::functions()
{
    QFETCH(QString, expression);
    QFETCH(QString, where);
    QFETCH(QStringList, expected);
    QCOMPARE(column(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM People WHERE ") + where +
                    QStringLiteral(" ORDER BY ID")),
             expected);
}

void TestJetSql::numberImportQueries()
{
    // The two queries of the number import, in this engine's dialect.
    QCOMPARE(column(QStringLiteral("select Tel from People where Tel like ? order by ID")
                        .replace(QLatin1String("?"), Database::quoteLiteral(QStringLiteral(
                                                         "1[3,5,8][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")))),
             utf8List({"13800138000", "15912345678", "18655556666", "1,123456789", "１３８００１３８０００"}));
    QCOMPARE(
        column(QStringLiteral("select '0' || Tel from People where ((\"Left\"(Tel,1)<>'1') or (substr(Tel,1,2)='10')) "
                              "and (len(Tel) in (10,11)) and (Tel LIKE '%[^0-9]%') order by ID")),
        utf8List({"07551234567", "01012345678", "0１３８００１３８０００"}));
}

void TestJetSql::birthdayQuery()
{
    // The birthday check with today = 2024-03-15 and today's lunar text 正月初一.
    const QString sql =
        QStringLiteral("select Name from People where ((not IsCnCalendar) and (Month(Birthday) = Month(Date())) and "
                       "(Day(Birthday) = Day(Date()))) or (IsCnCalendar and (CnCalendar = ?)) order by ID");
    Statement statement = m_db.prepare(sql);
    statement.bind(1, QStringLiteral("正月初一"));
    QStringList names;
    while (statement.step())
        names << statement.text(0);
    QCOMPARE(names, utf8List({"Zhang", "comma", "phs"}));

    m_clock.set(QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    QCOMPARE(column(QStringLiteral("select Name from People where Birthday = date() or "
                                   "(Month(Birthday) = Month(date()) and Day(Birthday) = Day(date())) order by ID")),
             utf8List({"li"}));
    m_clock.set(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)));
}

void TestJetSql::builtInDateStaysAvailable()
{
    QCOMPARE(m_db.queryValue(QStringLiteral("SELECT date('2024-01-31', '+1 day')")).toString(),
             QStringLiteral("2024-02-01"));
}

QTEST_GUILESS_MAIN(TestJetSql)
#include "TestJetSql.moc"
