// The days on which a birthday is announced: every stored date comes round
// once a year, also when the year lacks its own day.

#include "calendar/LunarCalendar.h"
#include "calendar/ReminderDates.h"

#include <QTest>

// Qt Test runs each slot once for every row its _data partner adds, and QFETCH picks the columns
// by name, so a column and its fetch must agree in name and type. The main macro creates no
// application object, so nothing tested here may need one.
class TestReminderDates : public QObject
{
    Q_OBJECT

private slots:
    void anniversaryKeys_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("keys");
        // A key is month * 100 + day, so 7 March gives 307. The list comparison checks order and
        // length too: 228 has to come before the 229 it stands in for.
        QTest::newRow("ordinary day") << QDate(2026, 3, 7) << QList<int>{307};
        QTest::newRow("28 Feb of a common year") << QDate(2025, 2, 28) << QList<int>{228, 229};
        QTest::newRow("28 Feb of a leap year") << QDate(2028, 2, 28) << QList<int>{228};
        QTest::newRow("29 Feb of a leap year") << QDate(2028, 2, 29) << QList<int>{229};
        QTest::newRow("1 Mar of a common year") << QDate(2025, 3, 1) << QList<int>{301};
        // 2100 divides by 4 but is a common year, so a plain divide-by-4 test would wrongly drop
        // the 229.
        QTest::newRow("century, common") << QDate(2100, 2, 28) << QList<int>{228, 229};
        QTest::newRow("invalid") << QDate() << QList<int>{};
    }
    void anniversaryKeys()
    {
        QFETCH(QDate, day);
        QFETCH(QList<int>, keys);
        QCOMPARE(AnniversaryKeys(day), keys);
    }

    void leapMonthOfTheLunarYear_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("has");
        // Lunar 2001 has a leap 4th month (23 May - 20 June 2001).
        QTest::newRow("before the leap month") << QDate(2001, 4, 23) << 4 << true;
        // The question is about the whole lunar year, so the answer stays true after the leap
        // month has passed.
        QTest::newRow("after it") << QDate(2001, 12, 1) << 4 << true;
        QTest::newRow("another month") << QDate(2001, 4, 23) << 5 << false;
        QTest::newRow("January 2001 is still lunar 2000") << QDate(2001, 1, 10) << 4 << false;
        QTest::newRow("lunar 2002 has none") << QDate(2002, 5, 12) << 4 << false;
        // Lunar 2033's leap 11th month runs into January 2034.
        QTest::newRow("leap 11 across the year end") << QDate(2034, 1, 1) << 11 << true;
        QTest::newRow("outside the table") << QDate(2051, 6, 1) << 4 << false;
    }
    void leapMonthOfTheLunarYear()
    {
        QFETCH(QDate, day);
        QFETCH(int, month);
        QFETCH(bool, has);
        QCOMPARE(LunarYearHasLeapMonth(day, month), has);
    }

    void lunarBirthdayTexts_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ordinary day, leap year of that month")
            << QDate(2001, 4, 23) << QStringList{QStringLiteral("四月初一")};
        QTest::newRow("ordinary month, no leap one this year")
            << QDate(2002, 5, 12) << QStringList{QStringLiteral("四月初一"), QStringLiteral("闰四初一")};
        QTest::newRow("in the leap month") << QDate(2001, 5, 23) << QStringList{QStringLiteral("闰四初一")};
        QTest::newRow("30-day month's 三十") << QDate(2001, 5, 22) << QStringList{QStringLiteral("四月三十")};
        // Two gaps combine here: the month ends on the 29th, and the year has no leap 3rd month.
        // Two days times two month forms give four texts, with the day's own text first.
        QTest::newRow("29-day month's last day, no leap 3 this year")
            << QDate(2002, 5, 11)
            << QStringList{QStringLiteral("三月廿九"), QStringLiteral("三月三十"), QStringLiteral("闰三廿九"),
                           QStringLiteral("闰三三十")};
        QTest::newRow("29-day leap month's last day")
            << QDate(2001, 6, 20) << QStringList{QStringLiteral("闰四廿九"), QStringLiteral("闰四三十")};
        // The 30th still has a day of its own in this month, so the 29th must not announce it as
        // well.
        QTest::newRow("29th of a 30-day month") << QDate(2001, 5, 21) << QStringList{QStringLiteral("四月廿九")};
        QTest::newRow("outside the table") << QDate(1900, 12, 31) << QStringList{};
    }
    void lunarBirthdayTexts()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, texts);
        QCOMPARE(LunarBirthdayTexts(day), texts);
        if (!texts.isEmpty())
            QCOMPARE(texts.constFirst(), LunarDateText(day));
    }

    void codeTexts()
    {
        // The code is month * 100 + day, negative for a leap month: -1130 is the 30th of the leap
        // 11th month. Zero, a 13th month (1331) and a 31st day (131) give an empty string.
        QCOMPARE(LunarCodeText(1207), QStringLiteral("腊月初七"));
        QCOMPARE(LunarCodeText(-401), QStringLiteral("闰四初一"));
        QCOMPARE(LunarCodeText(-1130), QStringLiteral("闰冬三十"));
        QCOMPARE(LunarCodeText(0), QString());
        QCOMPARE(LunarCodeText(1331), QString());
        QCOMPARE(LunarCodeText(131), QString());
    }
};

QTEST_APPLESS_MAIN(TestReminderDates)
#include "TestReminderDates.moc"
