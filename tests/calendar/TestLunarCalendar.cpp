// The lunar calendar and festival names: the edge cases of every function,
// and every day of 1901-2050 against an independent calendar library (live
// through node when it is installed, and through the committed month-start
// facts always).

#include "calendar/LunarCalendar.h"

#include "TestConfig.h"
#include "support/ScratchHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <vector>

namespace {

const QDate kFirstDay(1901, 1, 1);
const QDate kLastDay(2050, 12, 31);
const int kDays = 54787;

QDate isoDate(const char *text)
{
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

QString signOfLunarYear(int lunarYear)
{
    static const char16_t *const signs[12] = {u"子鼠", u"丑牛", u"寅虎", u"卯兔", u"辰龙", u"巳蛇",
                                              u"午马", u"未羊", u"申猴", u"酉鸡", u"戌狗", u"亥猪"};
    return QString::fromUtf16(signs[((lunarYear - 1972) % 12 + 12) % 12]);
}

// The expected lunar facts of one day.
struct LunarDay {
    int code = 0; // month * 100 + day, negated in a leap month
    int year = 0; // the lunar year
};

// Compares every day of the range with the facts; describes the first
// differences, or returns "" when all agree.
QString compareRange(const std::vector<LunarDay> &facts)
{
    QStringList differences;
    int count = 0;
    QDate date = kFirstDay;
    for (const LunarDay &fact : facts) {
        const int code = LunarDateCode(date);
        const QString sign = YearSignName(date);
        if (code != fact.code || sign != signOfLunarYear(fact.year)) {
            if (++count <= 20)
                differences << QStringLiteral("%1: code %2 (expected %3), sign %4 (expected %5)")
                                   .arg(date.toString(Qt::ISODate))
                                   .arg(code)
                                   .arg(fact.code)
                                   .arg(sign, signOfLunarYear(fact.year));
        }
        date = date.addDays(1);
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 days differ:\n").arg(count) + differences.join(u'\n');
}

// Rebuilds every day of 1901-2050 from the month starts of each lunar year.
bool daysFromMonthStarts(const QString &path, std::vector<LunarDay> *facts, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    struct Start {
        QDate date;
        int month; // negated for a leap month
        int year;
    };
    std::vector<Start> starts;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const int year = fields.value(0).toInt();
        const int leap = fields.value(1).toInt();
        if (fields.size() != 2 + (leap ? 13 : 12)) {
            *error = QStringLiteral("malformed line: ") + line;
            return false;
        }
        int month = 0;
        bool leapDone = false;
        for (int i = 2; i < fields.size(); ++i) {
            const QDate date = QDate::fromString(fields.at(i), QStringLiteral("yyyyMMdd"));
            if (!date.isValid() || (!starts.empty() && date <= starts.back().date)) {
                *error = QStringLiteral("bad date %1 in: %2").arg(fields.at(i), line);
                return false;
            }
            if (month == leap && leap != 0 && !leapDone) {
                leapDone = true;
                starts.push_back({date, -month, year});
            } else {
                starts.push_back({date, ++month, year});
            }
        }
    }
    if (starts.empty() || starts.front().date > kFirstDay || starts.back().date <= kLastDay) {
        *error = QStringLiteral("the facts do not cover 1901-2050");
        return false;
    }
    facts->clear();
    std::size_t current = 0;
    for (QDate date = kFirstDay; date <= kLastDay; date = date.addDays(1)) {
        while (starts[current + 1].date <= date)
            ++current;
        const Start &start = starts[current];
        const int day = int(start.date.daysTo(date)) + 1;
        if (day > 30) {
            *error = QStringLiteral("a month longer than 30 days at ") + date.toString(Qt::ISODate);
            return false;
        }
        const int code = start.month > 0 ? start.month * 100 + day : start.month * 100 - day;
        facts->push_back({code, start.year});
    }
    return true;
}

} // namespace

class TestLunarCalendar : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data();
    void edgeCases();
    void wholeRangeMatchesMonthStartFacts();
    void wholeRangeMatchesLunarLibrary();
    void correctedTableDays_data();
    void correctedTableDays();

private:
    ScratchHome m_home{false};
};

// One row per function and date: the function's name, the date, and the
// text it must give (the code as decimal text for LunarDateCode).
void TestLunarCalendar::edgeCases_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    const auto add = [](const char *function, const char *date, const char16_t *expected) {
        QTest::addRow("%s %s", function, date)
            << QString::fromLatin1(function) << isoDate(date) << QString::fromUtf16(expected);
    };

    // The ends of the table.
    add("code", "1901-01-01", u"1111");
    add("text", "1901-01-01", u"冬月十一");
    add("sign", "1901-01-01", u"子鼠");
    add("code", "2050-12-31", u"1118");
    add("text", "2050-12-31", u"冬月十八");
    add("festival", "2050-12-31", u""); // tomorrow is outside the table
    add("sign", "2050-12-31", u"午马");
    add("code", "1900-12-31", u"0");
    add("code", "2051-01-01", u"0");
    for (const char *outside : {"1900-12-31", "2051-01-01"}) {
        add("month", outside, u"");
        add("day", outside, u"");
        add("text", outside, u"");
        add("festival", outside, u"");
        add("sign", outside, u"");
    }
    add("holiday", "2051-01-01", u"元旦节");
    add("constellation", "1900-12-31", u"摩羯座");

    // Lunar festivals.
    add("code", "2000-02-05", u"101");
    add("text", "2000-02-05", u"正月初一");
    add("festival", "2000-02-05", u"春节");
    add("code", "2020-01-24", u"1230");
    add("text", "2020-01-24", u"腊月三十");
    add("festival", "2020-01-24", u"除夕");
    add("festival", "2025-01-28", u"除夕"); // a 29-day twelfth month
    add("festival", "1901-02-18", u"除夕");
    add("festival", "2020-02-08", u"元宵节");
    add("festival", "2020-02-24", u"春龙节");
    add("festival", "2020-06-25", u"端午节");
    add("festival", "2020-08-25", u"七夕节");
    add("festival", "2020-10-25", u"重阳节");
    add("festival", "2021-01-20", u"腊八节");
    add("festival", "2020-10-01", u"中秋节");
    add("holiday", "2020-10-01", u"国庆节");
    add("festival", "2020-10-02", u"");

    // Leap months: names without 月, never a festival.
    add("code", "2001-05-23", u"-401");
    add("month", "2001-05-23", u"闰四");
    add("day", "2001-05-23", u"初一");
    add("text", "2001-05-23", u"闰四初一");
    add("festival", "2001-05-23", u"");
    add("code", "2001-05-22", u"430");
    add("text", "2001-05-22", u"四月三十");
    add("festival", "2001-05-22", u"");
    add("text", "2020-05-27", u"闰四初五");
    add("festival", "2020-05-27", u"");
    add("text", "2009-06-27", u"闰五初五");
    add("festival", "2009-06-27", u""); // 端午节 was 2009-05-28
    add("festival", "2009-05-28", u"端午节");

    // The leap 11th month of 2033 runs across the year boundary.
    add("code", "2033-12-21", u"1130");
    add("code", "2033-12-22", u"-1101");
    add("text", "2033-12-22", u"闰冬初一");
    add("code", "2034-01-01", u"-1111");
    add("text", "2034-01-01", u"闰冬十一");
    add("code", "2034-01-19", u"-1129");
    add("festival", "2034-01-19", u"");
    add("code", "2034-01-20", u"1201");
    add("festival", "2034-02-18", u"除夕");
    add("festival", "2034-02-19", u"春节");

    // Year signs change at the lunar new year, not on 1 January.
    add("sign", "2020-01-24", u"亥猪");
    add("sign", "2020-01-25", u"子鼠");
    add("sign", "2021-01-20", u"子鼠");
    add("sign", "2034-01-01", u"丑牛");
    add("sign", "2034-02-18", u"丑牛");
    add("sign", "2034-02-19", u"寅虎");
    add("sign", "2000-02-05", u"辰龙");
    add("sign", "1971-01-01", u"戌狗");
    add("sign", "1971-06-01", u"亥猪");
    add("sign", "1961-06-01", u"丑牛");
    add("sign", "1960-06-01", u"子鼠");

    // Weekday-based holidays.
    add("holiday", "2020-05-03", u""); // first Sunday of May
    add("holiday", "2020-05-10", u"母亲节");
    add("holiday", "2021-05-09", u"母亲节");
    add("holiday", "2020-05-11", u"");
    add("holiday", "2020-05-17", u"");
    add("holiday", "2020-05-01", u"劳动节");
    add("holiday", "2020-05-04", u"青年节");
    add("holiday", "2020-06-14", u"");
    add("holiday", "2020-06-21", u"父亲节");
    add("holiday", "2020-11-19", u"");
    add("holiday", "2020-11-26", u"感恩节");
    add("holiday", "2018-11-22", u"感恩节");
    add("holiday", "2020-11-27", u"");
    add("holiday", "2020-01-01", u"元旦节");
    add("holiday", "2020-02-14", u"情人节");
    add("holiday", "2020-10-31", u"万圣节");
    add("holiday", "2020-12-25", u"圣诞节");
    add("holiday", "2020-12-24", u"");
    add("holiday", "2020-03-08", u"妇女节");
    add("holiday", "2020-04-01", u"愚人节");
    add("holiday", "2020-06-01", u"儿童节");
    add("holiday", "2020-07-01", u"建党节");
    add("holiday", "2020-08-01", u"建军节");
    add("holiday", "2020-09-10", u"教师节");

    // Observance days by month and day.
    add("observance", "2020-03-12", u"植树节");
    add("observance", "2020-05-08", u"世界红十字日");
    add("observance", "2020-10-01", u"国际老人日");
    add("observance", "2020-11-17", u"国际大学生日");
    add("observance", "2020-12-24", u"平安夜");
    add("observance", "2020-01-01", u"");
    add("observance", "2020-08-01", u"");
    add("observance", "2020-03-13", u"");

    // Constellations: the boundary day of every month belongs to the first
    // sign, the day after it to the second.
    struct Boundary {
        const char *last;
        const char *next;
        const char16_t *first;
        const char16_t *second;
    };
    const Boundary boundaries[] = {
        {"2020-01-19", "2020-01-20", u"摩羯座", u"水瓶座"}, {"2020-02-18", "2020-02-19", u"水瓶座", u"双鱼座"},
        {"2020-03-20", "2020-03-21", u"双鱼座", u"白羊座"}, {"2020-04-19", "2020-04-20", u"白羊座", u"金牛座"},
        {"2020-05-20", "2020-05-21", u"金牛座", u"双子座"}, {"2020-06-21", "2020-06-22", u"双子座", u"巨蟹座"},
        {"2020-07-22", "2020-07-23", u"巨蟹座", u"狮子座"}, {"2020-08-22", "2020-08-23", u"狮子座", u"处女座"},
        {"2020-09-22", "2020-09-23", u"处女座", u"天秤座"}, {"2020-10-23", "2020-10-24", u"天秤座", u"天蝎座"},
        {"2020-11-21", "2020-11-22", u"天蝎座", u"射手座"}, {"2020-12-21", "2020-12-22", u"射手座", u"摩羯座"},
    };
    for (const Boundary &boundary : boundaries) {
        add("constellation", boundary.last, boundary.first);
        add("constellation", boundary.next, boundary.second);
    }
    add("constellation", "2019-02-19", u"双鱼座"); // the same boundary outside a leap year

    // An invalid date names nothing.
    QTest::newRow("code invalid") << QStringLiteral("code") << QDate() << QStringLiteral("0");
    QTest::newRow("text invalid") << QStringLiteral("text") << QDate() << QString();
    QTest::newRow("holiday invalid") << QStringLiteral("holiday") << QDate() << QString();
    QTest::newRow("constellation invalid") << QStringLiteral("constellation") << QDate() << QString();
}

void TestLunarCalendar::edgeCases()
{
    QFETCH(QString, function);
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    QString actual;
    if (function == QLatin1String("code"))
        actual = QString::number(LunarDateCode(date));
    else if (function == QLatin1String("month"))
        actual = LunarMonthName(date);
    else if (function == QLatin1String("day"))
        actual = LunarDayName(date);
    else if (function == QLatin1String("text"))
        actual = LunarDateText(date);
    else if (function == QLatin1String("festival"))
        actual = LunarFestivalName(date);
    else if (function == QLatin1String("sign"))
        actual = YearSignName(date);
    else if (function == QLatin1String("holiday"))
        actual = HolidayName(date);
    else if (function == QLatin1String("observance"))
        actual = ObservanceDayName(date.month(), date.day());
    else if (function == QLatin1String("constellation"))
        actual = ConstellationName(date);
    else
        QFAIL(qPrintable(QStringLiteral("unknown function ") + function));
    QCOMPARE(actual, expected);
}

// Every day against the month starts of the committed fixture.
void TestLunarCalendar::wholeRangeMatchesMonthStartFacts()
{
    std::vector<LunarDay> facts;
    QString error;
    QVERIFY2(daysFromMonthStarts(TestData(QStringLiteral("calendar/lunar-month-starts.txt")), &facts, &error),
             qPrintable(error));
    QCOMPARE(int(facts.size()), kDays);
    // The facts themselves agree with the fixed points of the calendar.
    QCOMPARE(facts.front().code, 1111);
    QCOMPARE(facts[size_t(kFirstDay.daysTo(QDate(2001, 5, 23)))].code, -401);
    QCOMPARE(facts[size_t(kFirstDay.daysTo(QDate(2034, 1, 1)))].code, -1111);
    const QString differences = compareRange(facts);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// Every day against the library itself, run through node.
void TestLunarCalendar::wholeRangeMatchesLunarLibrary()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString tool = QStringLiteral(MOYUN_SOURCE_DIR "/tools/lunar-facts");
    if (node.isEmpty())
        QSKIP("node is not installed; the month-start facts cover the range");
    if (!QFileInfo::exists(tool + QStringLiteral("/node_modules/lunar-javascript/package.json")))
        QSKIP("lunar-javascript is not installed (scripts/setup installs it)");

    QProcess process;
    process.setWorkingDirectory(tool);
    process.start(node, {tool + QStringLiteral("/lunar-days.js")});
    QVERIFY2(process.waitForFinished(120000), "node did not finish");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());

    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QByteArray("lunar-days 19010101 54787"));
    std::vector<LunarDay> facts;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const QList<QByteArray> fields = lines.at(i).split(' ');
        QVERIFY2(fields.size() == 4, lines.at(i).constData());
        const int month = fields.at(1).toInt();
        const int day = fields.at(2).toInt();
        const int code = fields.at(3) == "1" ? -(month * 100 + day) : month * 100 + day;
        facts.push_back({code, fields.at(0).toInt()});
    }
    QCOMPARE(int(facts.size()), kDays);
    const QString differences = compareRange(facts);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// The days that the table's entries for 1989 and 2013 once got wrong: the
// 6th month of 1989 has 30 days (七月初一 is 2 August 1989), and the 4th
// month of 2013 has 29 days (端午节 is 12 June 2013).
void TestLunarCalendar::correctedTableDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("festival");
    const auto add = [](const char *date, int code, const char16_t *text, const char16_t *festival) {
        QTest::newRow(date) << isoDate(date) << code << QString::fromUtf16(text) << QString::fromUtf16(festival);
    };
    add("1989-07-31", 629, u"六月廿九", u"");
    add("1989-08-01", 630, u"六月三十", u"");
    add("1989-08-02", 701, u"七月初一", u"");
    add("1989-08-08", 707, u"七月初七", u"七夕节");
    add("1989-08-30", 729, u"七月廿九", u"");
    add("1989-08-31", 801, u"八月初一", u"");
    add("2013-06-07", 429, u"四月廿九", u"");
    add("2013-06-08", 501, u"五月初一", u"");
    add("2013-06-12", 505, u"五月初五", u"端午节");
    add("2013-07-07", 530, u"五月三十", u"");
    add("2013-07-08", 601, u"六月初一", u"");
}

void TestLunarCalendar::correctedTableDays()
{
    QFETCH(QDate, date);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, festival);
    QCOMPARE(LunarDateCode(date), code);
    QCOMPARE(LunarDateText(date), text);
    QCOMPARE(LunarFestivalName(date), festival);
}

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "TestLunarCalendar.moc"
