// moyun-cli calendar, run as the built program.

#include "calendar/LunarCalendar.h"

#include "support/ScratchHome.h"

#include <QProcess>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(BuiltProgram(QStringLiteral("moyun-cli")), arguments);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString lineOf(const QDate &date)
{
    return QStringList{date.toString(Qt::ISODate),
                       QString::number(LunarDateCode(date)),
                       LunarDateText(date),
                       LunarFestivalName(date),
                       YearSignName(date),
                       HolidayName(date),
                       ObservanceDayName(date.month(), date.day()),
                       ConstellationName(date)}
        .join(u'\t');
}

} // namespace

class TestCalendarCli : public QObject
{
    Q_OBJECT

private slots:
    void printsOneLinePerDate();
    void todayWhenNoDate();
    void refusesWhatIsNotADate_data();
    void refusesWhatIsNotADate();

private:
    ScratchHome m_home{false};
};

void TestCalendarCli::printsOneLinePerDate()
{
    const Run run = runCli({QStringLiteral("calendar"), QStringLiteral("2020-10-01"), QStringLiteral("2001-05-23"),
                            QStringLiteral("1900-12-31"), QStringLiteral("2020-01-24")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("2020-10-01\t815\t八月十五\t中秋节\t子鼠\t国庆节\t国际老人日\t天秤座\n"
                                     "2001-05-23\t-401\t闰四初一\t\t巳蛇\t\t牛奶日\t双子座\n"
                                     "1900-12-31\t0\t\t\t\t\t\t摩羯座\n"
                                     "2020-01-24\t1230\t腊月三十\t除夕\t亥猪\t\t\t水瓶座\n"));
}

void TestCalendarCli::todayWhenNoDate()
{
    const QDate before = QDate::currentDate();
    const Run run = runCli({QStringLiteral("calendar")});
    const QDate after = QDate::currentDate();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out == lineOf(before) + u'\n' || run.out == lineOf(after) + u'\n', qPrintable(run.out));
}

void TestCalendarCli::refusesWhatIsNotADate_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("words") << QStringLiteral("tomorrow");
    QTest::newRow("no such day") << QStringLiteral("2021-02-29");
    QTest::newRow("short form") << QStringLiteral("2021-2-3");
    QTest::newRow("other order") << QStringLiteral("03.02.2021");
    QTest::newRow("trailing text") << QStringLiteral("2021-02-03x");
}

void TestCalendarCli::refusesWhatIsNotADate()
{
    QFETCH(QString, argument);
    // A good date before the bad one is not printed either.
    const Run run = runCli({QStringLiteral("calendar"), QStringLiteral("2020-10-01"), argument});
    QCOMPARE(run.exitCode, 64);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(argument), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCalendarCli)
#include "TestCalendarCli.moc"
