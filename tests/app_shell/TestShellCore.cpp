// The window-free pieces of the shell: the installed version, the date line,
// the account line and the festival popup texts.

#include "app/ClientVersion.h"
#include "app/DateLine.h"
#include "app/StartupSequence.h"
#include "app/TipPage.h"
#include "platform/TextCodec.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

// These tests call free functions and compare what they return, with no window, gateway or data
// module. The tables in the _data methods feed the test of the same name row by row through
// QFETCH. Tip page decoding, the date line, the popup and the account line work on values passed
// in, while the version tests write a file into a scratch folder and read it back. Tests share no
// state, so they can run in any order.
class TestShellCore : public QObject
{
    Q_OBJECT

private slots:
    // How the tip page's charset is found: the HTTP answer, the page, UTF-8.
    void decodesTheTipPage_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString chinese = QStringLiteral("墨云提示");
        const QByteArray gbk = TextCodec::toGbk(chinese);
        QTest::newRow("quoted charset in the answer") << QByteArray("text/html; Charset=\"GBK\"") << gbk << chinese;
        QTest::newRow("charset first, then other parameters")
            << QByteArray("text/html;charset=gb2312;q=1") << gbk << chinese;
        // The body is UTF-8 here, so the row passes only if a charset name that is not recognised
        // is ignored instead of failing the page.
        QTest::newRow("unknown charset reads as UTF-8")
            << QByteArray("text/html; charset=x-unknown") << chinese.toUtf8() << chinese;
        QTest::newRow("nothing declared") << QByteArray("text/html") << chinese.toUtf8() << chinese;
        // The answer says gbk but the body starts with the UTF-8 mark, and the mark decides. The
        // expected text does not contain the mark itself.
        QTest::newRow("a byte-order mark wins")
            << QByteArray("text/html; charset=gbk") << QByteArray("\xEF\xBB\xBF" + chinese.toUtf8()) << chinese;
        // 镕 is in GBK but not in GB2312, so a page labelled gb2312 has to be decoded with the
        // larger character set.
        QTest::newRow("GB18030 characters beyond GB2312")
            << QByteArray("text/html; charset=gb2312") << TextCodec::toGbk(QStringLiteral("镕"))
            << QStringLiteral("镕");
        // Decoding leaves the markup in place, so the meta tag is still part of the expected text.
        QTest::newRow("meta charset, single quotes") << QByteArray() << QByteArray("<meta charset='gbk'>" + gbk)
                                                     << QStringLiteral("<meta charset='gbk'>") + chinese;
        // The 1100 spaces push the tag beyond the searched part. The Chinese after it is UTF-8, so
        // obeying the gbk declaration would garble it and fail the row.
        QTest::newRow("declaration past the first 1024 bytes is not looked at")
            << QByteArray() << QByteArray(QByteArray(1100, ' ') + "<meta charset=gbk>" + chinese.toUtf8())
            << QString(1100, QLatin1Char(' ')) + QStringLiteral("<meta charset=gbk>") + chinese;
    }
    void decodesTheTipPage()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(DecodeTipPage(body, contentType), text);
    }

    void clientVersion_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QByteArray("[SysOption]\r\nversion=1.0.0.336\r\n") << QStringLiteral("1.0.0.336");
        QTest::newRow("section and key in other case")
            << QByteArray("[sysoption]\nVERSION=2.1.0.7\n") << QStringLiteral("2.1.0.7");
        QTest::newRow("empty value") << QByteArray("[SysOption]\nversion=\n") << QStringLiteral("0.0.0.0");
        QTest::newRow("no key") << QByteArray("[SysOption]\nother=1\n") << QStringLiteral("0.0.0.0");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("0.0.0.0");
    }

    void clientVersion()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, expected);
        ScratchHome home(false);
        QFile file(home.file(QStringLiteral("systemv.dll")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        QCOMPARE(ReadClientVersion(file.fileName()), expected);
        QCOMPARE(MainWindowCaption(ReadClientVersion(file.fileName())), QStringLiteral("墨云 ") + expected);
    }

    void missingVersionFileIsUnknown()
    {
        ScratchHome home(false);
        QCOMPARE(ReadClientVersion(home.file(QStringLiteral("systemv.dll"))), QStringLiteral("0.0.0.0"));
    }

    void unreadableVersionFileIsAnError()
    {
        // A folder of that name cannot be read as a file, even by root.
        ScratchHome home(false);
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("systemv.dll"))));
        QCOMPARE(ReadClientVersion(home.file(QStringLiteral("systemv.dll"))), QStringLiteral("error."));
    }

    void dateLine_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("festivals");
        // The festival list has three fixed places, and an empty one stays in the list as an empty
        // string. In the text the first place comes before the star sign and the other two after
        // it. An empty place keeps its separators, which is why eight spaces follow 水瓶座 here and
        // 辰龙 in the next row.
        QTest::newRow("spring festival")
            << QDate(2024, 2, 10)
            << QStringLiteral("2024年2月10日    农历 正月初一     辰龙    春节    水瓶座        气象节    周六")
            << QStringList{QStringLiteral("春节"), QString(), QStringLiteral("气象节")};
        QTest::newRow("national day")
            << QDate(2024, 10, 1)
            << QStringLiteral("2024年10月1日    农历 八月廿九     辰龙        天秤座    国庆节    国际老人日    周二")
            << QStringList{QString(), QStringLiteral("国庆节"), QStringLiteral("国际老人日")};
    }

    void dateLine()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QFETCH(QStringList, festivals);
        // The locale is passed in so that the weekday comes out as 周六 whatever the machine's own
        // language is.
        const DateLine line = BuildDateLine(day, QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(line.text, text);
        QCOMPARE(line.festivals, festivals);
    }

    void holidayPopup()
    {
        const HolidayPopupContent popup =
            MakeHolidayPopup(QString::fromUtf8(kHolidayPopupTitle), QStringLiteral("春节"));
        QCOMPARE(popup.title, QStringLiteral("节日提醒   "));
        QCOMPARE(popup.text, QStringLiteral("  今天是 春节 是否发短信提醒？  "));
        // The popup text above is 19 characters long with its spaces, and 12 for each gives a
        // width of 228.
        QCOMPARE(popup.size, QSize(12 * 19, 99));
        QCOMPARE(popup.linkTarget, QStringLiteral("sendsms"));
    }

    // Account names and agent texts are shown as they are, percent signs
    // included: none of them is read as a place for the next value.
    void accountLineShowsTheTextsAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("zhang") << 150025 << QStringLiteral("墨云服务商")
                               << QStringLiteral("账户：zhang   余额：150025点   墨云服务商");
        // Chained QString::arg calls would take %3 and %2 in the name for places to fill, so this
        // row fails if the line is built that way.
        QTest::newRow("percent in the name") << QStringLiteral("a%3b%2") << 50 << QStringLiteral("代理")
                                             << QStringLiteral("账户：a%3b%2   余额：50点   代理");
        QTest::newRow("percent in the agent") << QStringLiteral("li") << 0 << QStringLiteral("优惠 %1 折")
                                              << QStringLiteral("账户：li   余额：0点   优惠 %1 折");
    }

    void accountLineShowsTheTextsAsTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(int, points);
        QFETCH(QString, agent);
        QFETCH(QString, expected);
        QCOMPARE(FormatAccountLine(name, points, agent), expected);
    }

    void emptyFestivalGivesNoPopup()
    {
        QVERIFY(MakeHolidayPopup(QString::fromUtf8(kHolidayPopupTitle), QString()).isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so no test in this class may create a widget.
QTEST_GUILESS_MAIN(TestShellCore)
#include "TestShellCore.moc"
