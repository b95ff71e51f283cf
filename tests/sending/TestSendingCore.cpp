// Numbers, page splitting, forbidden words, the checks before a send, batch
// planning and the summary: the parts of sending that need no database.

#include "platform/TextCodec.h"
#include "sending/ForbiddenWords.h"
#include "sending/Numbers.h"
#include "sending/RecipientList.h"
#include "sending/SendPlan.h"
#include "sending/SplitPages.h"
#include "support/ScratchHome.h"

#include <QFile>
#include <QTest>

#include <tuple>

#include <phonenumbers/phonenumberutil.h>

// Checks the sending rules case by case with Qt Test, comparing plain function results with fixed
// expected values. A function whose name ends in _data fills a table, and the slot of the same
// name then runs once for each row, fetching the columns by name. The active number plan is state
// shared by the whole process, so init() puts it back before every run. Tests that read a file
// first create a ScratchHome and write the file there, then call the loader. Times and limits are
// passed in as fixed values, so these results do not depend on the clock or a gateway.
Q_DECLARE_METATYPE(NumberPlan)

class TestSendingCore : public QObject
{
    Q_OBJECT

    static QStringList numbered(int count, qint64 first = 13800000000)
    {
        // The numbers are consecutive and so all different, which matters because RecipientList
        // drops repeats: entry i is first + i, and a list of 2500 stays 2500 long. The start value
        // does not fit in 32 bits, hence qint64.
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QString::number(first + i));
        return list;
    }

private slots:
    // Qt Test calls init() before every test function and every data row. classifiesNumbers and
    // everyListedPrefixIsAccepted leave Plan2010 active, so without this reset the one-argument
    // calls in later tests would depend on the order of the slots.
    void init() { SetActiveNumberPlan(NumberPlan::Current); }

    void classifiesNumbers_data()
    {
        // The two flags are separate because a text can be neither kind; no row expects both.
        // Values must be streamed in the order of the columns and with the same types.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("phs");
        // Rows that read the same under both plans.
        QTest::newRow("135 + 8 zeros") << "13500000000" << true << false;
        QTest::newRow("135 + 7 zeros") << "1350000000" << false << false;
        // Taking the space out would leave a valid number, yet the classifier says no. Cleaning is
        // the job of NumberGatherer, which strips such separators before it classifies.
        QTest::newRow("space after 135") << "135 00000000" << false << false;
        // Space plus ten digits is eleven characters, the length of a mobile number, so a check of
        // the length alone would let this through.
        QTest::newRow("leading space") << " 1350000000" << false << false;
        QTest::newRow("prefix 140") << "14000000000" << false << false;
        QTest::newRow("prefix 147") << "14712345678" << true << false;
        QTest::newRow("last mobile prefix 180") << "18000000000" << true << false;
        QTest::newRow("12 digits mobile prefix") << "135000000000" << false << false;
        QTest::newRow("letter inside") << "1350000000a" << false << false;
        // QChar::isDigit() is true for these characters, so a check built on it would accept the
        // row. Only ASCII digits may count.
        QTest::newRow("full-width digits") << QStringLiteral("１３５００００００００") << false << false;
        // This prefix is accepted with 8 or 9 digits after it, 11 or 12 in all. The next rows try
        // both accepted lengths, then one digit too few (10) and one too many (13).
        QTest::newRow("037 + 8 zeros") << "03700000000" << false << true;
        QTest::newRow("037 + 9 zeros") << "037000000000" << false << true;
        QTest::newRow("037 + 7 zeros") << "0370000000" << false << false;
        QTest::newRow("037 + 10 zeros") << "0370000000000" << false << false;
        QTest::newRow("prefix 021") << "02100000000" << false << false;
        QTest::newRow("last PHS prefix 022") << "02200000000" << false << true;
        // This row and the two after it are eleven characters long with the dashes counted, so
        // they fail because of the characters and not because of the length.
        QTest::newRow("dash in prefix, 11") << "0-300000000" << false << false;
        QTest::newRow("dash in prefix, mobile length") << "13-00000000" << false << false;
        QTest::newRow("dashes around") << "-135-000000" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void classifiesNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, mobile);
        QFETCH(bool, phs);
        // The one-argument call reads the active plan and the two-argument call gets it directly;
        // both must agree. The loop ends with Plan2010 still active, which init() undoes before
        // the next row.
        for (const NumberPlan plan : {NumberPlan::Current, NumberPlan::Plan2010}) {
            SetActiveNumberPlan(plan);
            QCOMPARE(IsMobileNumber(text), mobile);
            QCOMPARE(IsMobileNumber(text, plan), mobile);
            QCOMPARE(IsPhsNumber(text), phs);
        }
    }

    // The prefixes opened after 2010 are mobile under the current plan only;
    // starts that are no mobile prefix of today stay out under both.
    void classifiesTodaysPrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("plan2010");
        // These prefixes separate the two plans: each must be accepted under Current and refused
        // under Plan2010. The prefix doubles as the row name, so a failure names it.
        for (const char *prefix :
             {"145", "162", "165", "166", "167", "170", "171", "172", "173", "175", "176", "177", "178",
              "181", "183", "184", "190", "191", "192", "193", "195", "196", "197", "198", "199"})
            QTest::newRow(prefix) << QString::fromLatin1(prefix) << true << false;
        for (const char *prefix : {"100", "120", "141", "144", "148", "154", "160", "164", "194"})
            QTest::newRow(prefix) << QString::fromLatin1(prefix) << false << false;
        // Two prefixes valid under both plans show that Current adds to the 2010 prefixes rather
        // than replacing them.
        QTest::newRow("134 (both)") << QStringLiteral("134") << true << true;
        QTest::newRow("189 (both)") << QStringLiteral("189") << true << true;
    }
    void classifiesTodaysPrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, current);
        QFETCH(bool, plan2010);
        // The lowest, a mixed and the highest eight-digit ending show that the answer depends on
        // the prefix and not on the digits after it.
        for (const char *rest : {"00000000", "12345678", "99999999"}) {
            const QString number = prefix + QLatin1String(rest);
            QCOMPARE(IsMobileNumber(number, NumberPlan::Current), current);
            QCOMPARE(IsMobileNumber(number, NumberPlan::Plan2010), plan2010);
            QVERIFY(!IsPhsNumber(number));
        }
    }

    // The satellite block 1740x: only 17400 to 17405 are mobile numbers.
    void currentPlanLooksPastThePrefix()
    {
        // 174 is absent from the prefix table above because three digits do not decide it. The two
        // accepted numbers are the ends of the range, 17406 is the first start past it, and 17410
        // shows that the fourth digit counts too.
        QVERIFY(IsMobileNumber(QStringLiteral("17400123456"), NumberPlan::Current));
        QVERIFY(IsMobileNumber(QStringLiteral("17405123456"), NumberPlan::Current));
        QVERIFY(!IsMobileNumber(QStringLiteral("17406123456"), NumberPlan::Current));
        QVERIFY(!IsMobileNumber(QStringLiteral("17410123456"), NumberPlan::Current));
    }

    // The fast pattern gives libphonenumber's own answer for every start of
    // five digits.
    void currentPlanAgreesWithTheLibrary()
    {
        // GetInstance() returns the library's shared singleton, which the caller must not delete.
        const auto *util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
        // Covers all 10000 five-digit starts with three endings each, 30000 numbers in all. A
        // change in the library's metadata can therefore make this test fail although the pattern
        // itself was not touched.
        for (int start = 10000; start < 20000; ++start) {
            for (const char *rest : {"000000", "505050", "999999"}) {
                const QString text = QString::number(start) + QLatin1String(rest);
                i18n::phonenumbers::PhoneNumber number;
                number.set_country_code(86);
                // The number object is filled in directly, without parsing any text. An
                // eleven-digit number needs 64 bits, hence toULongLong().
                number.set_national_number(text.toULongLong());
                const auto type = util->GetNumberType(number);
                // The library answers FIXED_LINE_OR_MOBILE where it cannot tell the two apart by
                // the number. Such numbers count as mobile here, so the pattern has to accept them
                // as well.
                const bool library = type == i18n::phonenumbers::PhoneNumberUtil::MOBILE ||
                                     type == i18n::phonenumbers::PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
                // QFAIL leaves the function at the first mismatch and prints the number concerned,
                // which a QCOMPARE of two bools would not show.
                if (IsMobileNumber(text, NumberPlan::Current) != library)
                    QFAIL(qPrintable(text));
            }
        }
    }

    void readsThePlanFromConfig_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // An enum can be a column type because of the Q_DECLARE_METATYPE at the top of the file.
        QTest::addColumn<NumberPlan>("plan");
        // Empty bytes stand for a missing file: the test writes Config.ini only when there is
        // something to put in it.
        QTest::newRow("no file") << QByteArray() << NumberPlan::Current;
        QTest::newRow("2010") << QByteArray("[SysOption]\r\nNumberPlan=2010\r\n") << NumberPlan::Plan2010;
        // Section and key match in any case, and the space before the value is ignored.
        QTest::newRow("key in any case") << QByteArray("[sysoption]\r\nnumberplan= 2010\r\n") << NumberPlan::Plan2010;
        QTest::newRow("current") << QByteArray("[SysOption]\r\nNumberPlan=current\r\n") << NumberPlan::Current;
        // A value that names no known plan falls back to Current, the same result as having no
        // file.
        QTest::newRow("unknown plan") << QByteArray("[SysOption]\r\nNumberPlan=2011\r\n") << NumberPlan::Current;
    }
    void readsThePlanFromConfig()
    {
        QFETCH(QByteArray, ini);
        QFETCH(NumberPlan, plan);
        ScratchHome home(false);
        if (!ini.isEmpty()) {
            // The file object lives only inside this block. Its destructor closes the file and
            // flushes the buffered bytes before ConfiguredNumberPlan() reads it; moved out of the
            // block, it would need an explicit close().
            QFile file(home.file(QStringLiteral("Config.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        QCOMPARE(ConfiguredNumberPlan(), plan);
    }

    void everyListedPrefixIsAccepted()
    {
        // The one-argument calls below use the active plan, and the counts expected here belong to
        // the 2010 plan.
        SetActiveNumberPlan(NumberPlan::Plan2010);
        // The sizes are pinned, so adding or removing a prefix has to be a deliberate change here
        // too.
        QCOMPARE(MobilePrefixes().size(), 27);
        QCOMPARE(PhsPrefixes().size(), 20);
        for (const QString &prefix : MobilePrefixes())
            QVERIFY2(IsMobileNumber(prefix + QStringLiteral("12345678")), qPrintable(prefix));
        for (const QString &prefix : PhsPrefixes())
            QVERIFY2(IsPhsNumber(prefix + QStringLiteral("12345678")), qPrintable(prefix));
        // No other three-digit start is a mobile prefix of that plan.
        int mobiles = 0;
        // Tries every start from 100 to 199. All 27 listed prefixes were accepted above, so a
        // total of exactly 27 leaves no room for an unlisted one, provided the list has no
        // repeats.
        for (int p = 100; p < 200; ++p)
            mobiles += IsMobileNumber(QString::number(p) + QStringLiteral("00000000")) ? 1 : 0;
        QCOMPARE(mobiles, 27);
    }

    void gathersWithoutRepeats()
    {
        // One gatherer serves the whole sequence, so the order of the calls matters: a result of
        // Repeated depends on what was added before it.
        NumberGatherer gatherer;
        // The outer spaces are removed before the number is stored, which is why the bare form two
        // lines down counts as a repeat.
        QCOMPARE(gatherer.add(QStringLiteral(" 13800138000 ")), NumberGatherer::Mobile);
        QCOMPARE(gatherer.add(QStringLiteral("03712345678")), NumberGatherer::Phs);
        QCOMPARE(gatherer.add(QStringLiteral("13800138000")), NumberGatherer::Repeated);
        QCOMPARE(gatherer.add(QStringLiteral("hello")), NumberGatherer::Dropped);
        QCOMPARE(gatherer.add(QString()), NumberGatherer::Dropped);
        QCOMPARE(gatherer.add(QStringLiteral("139-0013-9000")), NumberGatherer::Mobile);
        // Numbers stored in groups are the plain numbers, repeats included.
        QCOMPARE(gatherer.add(QStringLiteral("138 0013 8000")), NumberGatherer::Repeated);
        // U+3000 is the ideographic space, removed like the ASCII one. What is left is
        // 03712345678, already added by the second call.
        QCOMPARE(gatherer.add(QStringLiteral("0371\u30002345678")), NumberGatherer::Repeated);
        QCOMPARE(gatherer.add(QStringLiteral("0371-2345679")), NumberGatherer::Phs);
        QCOMPARE(gatherer.add(QStringLiteral("138 0013 800a")), NumberGatherer::Dropped);
        // One call takes one number. A comma is not a grouping character, so joined text is
        // dropped whole; SplitNumbers is what takes such text apart.
        QCOMPARE(gatherer.add(QStringLiteral("13800138000,13900139000")), NumberGatherer::Dropped);
        // Both lists keep the order of first appearance and hold the cleaned form: 139-0013-9000
        // comes out without its dashes.
        QCOMPARE(gatherer.mobiles(), QStringList({QStringLiteral("13800138000"), QStringLiteral("13900139000")}));
        QCOMPARE(gatherer.phones(), QStringList({QStringLiteral("03712345678"), QStringLiteral("03712345679")}));
        QCOMPARE(JoinNumbers(gatherer.mobiles()), QStringLiteral("13800138000,13900139000"));
    }

    void splitsNumberText()
    {
        // Pieces are trimmed before they are compared, so "a " is a repeat of "a". The empty
        // pieces from the double comma and the trailing comma are dropped.
        QCOMPARE(SplitNumbers(QStringLiteral("a, b,,a ,c,")),
                 QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(SplitNumbers(QString()).isEmpty());
    }

    void recipientListKeepsCounts()
    {
        RecipientList list;
        // The second "1" and the empty string are dropped, leaving 1, 2 and 3, all ticked by the
        // second argument.
        list.assign({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QString(), QStringLiteral("3")},
                    true);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.tickedCount(), 3);
        // A number already in the list is refused with false, and the list stays as it is.
        QVERIFY(!list.prepend(QStringLiteral("2"), true));
        QVERIFY(list.prepend(QStringLiteral("4"), true));
        QCOMPARE(list.number(0), QStringLiteral("4"));
        QCOMPARE(list.tickedCount(), 4);
        // Indexes count from 0 and the prepend moved every entry down by one. The list is now 4,
        // 1, 2, 3, so index 1 is the number "1".
        list.setTicked(1, false);
        list.setTicked(1, false); // unticking twice counts once
        QCOMPARE(list.tickedCount(), 3);
        // Of four entries only "1" was unticked, so after the inversion it is the single ticked
        // one.
        list.invert();
        QCOMPARE(list.tickedCount(), 1);
        QCOMPARE(list.tickedNumbers(), QStringList{QStringLiteral("1")});
        list.tickNone();
        QCOMPARE(list.tickedCount(), 0);
        list.tickAll();
        QCOMPARE(list.tickedCount(), 4);
        list.clear();
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.tickedCount(), 0);
        // Clearing must also forget which numbers were known, or adding them again would be
        // refused as repeats.
        QVERIFY(!list.contains(QStringLiteral("1")));
    }

    void splitsPages_data()
    {
        QTest::addColumn<QString>("text");
        // The length covers the whole page, prefix included. Each N in the pattern becomes the
        // page number when numbering is on.
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("numbering");
        QTest::addColumn<QStringList>("pages");

        const QString t75 = QString(70, QLatin1Char('a')) + QStringLiteral("bcdef");
        // The prefix takes 3 of the 70 characters, so page 1 carries 67 characters of text and
        // page 2 the remaining 8.
        QTest::newRow("75 numbered") << t75 << 70 << QStringLiteral("第N页") << true
                                     << QStringList{QStringLiteral("第1页") + t75.left(67),
                                                    QStringLiteral("第2页") + t75.mid(67)};
        QTest::newRow("75 plain") << t75 << 70 << QString() << false << QStringList{t75.left(70), t75.mid(70)};
        const QString t30 = QString(30, QChar(0x77ed));
        // Numbering is applied even when the text fits on a single page.
        QTest::newRow("30 one page numbered")
            << t30 << 70 << QStringLiteral("(N)") << true << QStringList{QStringLiteral("(1)") + t30};
        QTest::newRow("exactly one page")
            << QString(70, QLatin1Char('x')) << 70 << QString() << false << QStringList{QString(70, QLatin1Char('x'))};
        QTest::newRow("one over") << QString(71, QLatin1Char('x')) << 70 << QString() << false
                                  << QStringList{QString(70, QLatin1Char('x')), QStringLiteral("x")};
        QTest::newRow("empty") << QString() << 70 << QStringLiteral("第N页") << true << QStringList();
        // A pattern without N is still put before each page and still takes up room: 1 + 3
        // characters make the page of 4.
        QTest::newRow("pattern without N") << QStringLiteral("abcdef") << 4 << QStringLiteral("#") << true
                                           << QStringList{QStringLiteral("#abc"), QStringLiteral("#def")};
        QTest::newRow("every N replaced")
            << QStringLiteral("abcd") << 70 << QStringLiteral("N/N") << true << QStringList{QStringLiteral("1/1abcd")};
        // The prefix grows from page 9 to page 10: each page's own prefix counts.
        QStringList tens;
        // Pages 1 to 9 have a prefix of 3 characters and room for 2, which uses 18 of the 20
        // letters. From page 10 on the prefix has 4 characters and leaves room for 1, so the last
        // two letters need two pages.
        for (int k = 1; k <= 9; ++k)
            tens.append(QStringLiteral("(%1)").arg(k) + QStringLiteral("zz"));
        tens.append(QStringLiteral("(10)z"));
        tens.append(QStringLiteral("(11)z"));
        QTest::newRow("prefix grows at page 10")
            << QString(20, QLatin1Char('z')) << 5 << QStringLiteral("(N)") << true << tens;
        // The prefix alone fills the length of 3. Each page still takes one character of text, so
        // the splitting moves forward and ends; the pages are then 4 characters long, over the
        // given length.
        QTest::newRow("length leaves no room")
            << QStringLiteral("abc") << 3 << QStringLiteral("(N)") << true
            << QStringList{QStringLiteral("(1)a"), QStringLiteral("(2)b"), QStringLiteral("(3)c")};
        // A character outside the BMP (two UTF-16 units) counts one and is never cut in two.
        const QString smile = QStringLiteral("😀");
        const QString t69 = QString(69, QLatin1Char('a'));
        // 69 letters and the emoji make 70 characters but 71 UTF-16 units. Counting with
        // QString::size() would cut the pair in half.
        QTest::newRow("pair at the end of a page") << t69 + smile + QStringLiteral("b") << 70 << QString() << false
                                                   << QStringList{t69 + smile, QStringLiteral("b")};
        QTest::newRow("pair across a numbered cut")
            << QStringLiteral("ab") + smile + smile << 5 << QStringLiteral("(N)") << true
            << QStringList{QStringLiteral("(1)ab"), QStringLiteral("(2)") + smile + smile};
        QTest::newRow("pairs only") << smile.repeated(3) << 1 << QString() << false << QStringList{smile, smile, smile};
        // A high surrogate followed by "x" forms no pair, so it counts as one character and must
        // not swallow the letter after it.
        QTest::newRow("lone surrogate is one character")
            << QString(QChar(0xd83d)) + QStringLiteral("xy") << 2 << QString() << false
            << QStringList{QString(QChar(0xd83d)) + QStringLiteral("x"), QStringLiteral("y")};
        // A length of zero gives one character a page, for the same reason as the row without room
        // for text.
        QTest::newRow("zero length") << QStringLiteral("ab") << 0 << QString() << false
                                     << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    void splitsPages()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, pattern);
        QFETCH(bool, numbering);
        QFETCH(QStringList, pages);
        QCOMPARE(SplitPages(text, length, pattern, numbering), pages);
    }

    void pagesOfEachList()
    {
        MessageOptions options;
        // Text and pattern both carry outer blanks, which must be trimmed before anything is
        // counted. 100 characters remain, and at 67 a page they make 67 + 33.
        options.text = QStringLiteral("  ") + QString(100, QLatin1Char('m')) + QStringLiteral("\n");
        options.pattern = QStringLiteral(" (N) ");
        options.numbering = true;
        QCOMPARE(MobilePages(options, 70).size(), 2);
        QCOMPARE(MobilePages(options, 70).first(), QStringLiteral("(1)") + QString(67, QLatin1Char('m')));
        // A PHS page holds 58 characters, as the rows for 58 and 59 in countsPages_data show, and
        // the prefix takes 3 of them.
        QCOMPARE(PhsPages(options).size(), 2); // 55 + 45
        // Without a page length from the gateway: 70 characters a page, never one page cut on the wire.
        QCOMPARE(MobilePages(options, 0), MobilePages(options, 70));
        QCOMPARE(PreviewPages(options, -1), MobilePages(options, 70));
        // Long mode sends the trimmed text to mobiles as one piece without a page number, although
        // it is longer than 70 characters.
        options.longMode = true;
        QCOMPARE(MobilePages(options, 70), QStringList{QString(100, QLatin1Char('m'))});
        QCOMPARE(PhsPages(options).size(), 2);         // PHS pages ignore long-message mode
        QCOMPARE(PreviewPages(options, 70).size(), 2); // so does the preview
    }

    void countsPages_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("pageChars");
        QTest::addColumn<int>("mobile");
        QTest::addColumn<int>("phs");
        // The test puts a space on each side of the text, so length 0 is a text of blanks only,
        // and that gives no pages.
        QTest::newRow("empty") << 0 << true << 70 << 0 << 0;
        QTest::newRow("one") << 1 << true << 70 << 1 << 1;
        QTest::newRow("58") << 58 << true << 70 << 1 << 1;
        QTest::newRow("59") << 59 << true << 70 << 1 << 2;
        QTest::newRow("71") << 71 << true << 70 << 2 << 2;
        // Offline both counts are 0, whatever the text and the page length.
        QTest::newRow("offline") << 71 << false << 70 << 0 << 0;
        QTest::newRow("no page length: 70 a page") << 71 << true << 0 << 2 << 2;
        // 140 characters are exactly 2 mobile pages of 70, but 3 PHS pages: 58 + 58 + 24.
        QTest::newRow("negative page length: 70 a page") << 140 << true << -5 << 2 << 3;
        QTest::newRow("no page length, offline") << 71 << false << 0 << 0 << 0;
    }
    void countsPages()
    {
        QFETCH(int, length);
        QFETCH(bool, online);
        QFETCH(int, pageChars);
        QFETCH(int, mobile);
        QFETCH(int, phs);
        // The outer spaces must not be counted: with them, the row for 58 would need a second PHS
        // page.
        const PageCounts counts =
            CountPages(QStringLiteral(" ") + QString(length, QChar(0x4e2d)) + QStringLiteral(" "), online, pageChars);
        QCOMPARE(counts.mobilePages, mobile);
        QCOMPARE(counts.phsPages, phs);
    }

    void scheduleWindow_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<bool>("accepted");
        // The window includes the present second and excludes the moment 366 days ahead. The
        // qint64() casts are needed because a streamed value must have exactly the type of its
        // column.
        QTest::newRow("one minute past") << qint64(-60) << false;
        QTest::newRow("one second past") << qint64(-1) << false;
        QTest::newRow("now") << qint64(0) << true;
        QTest::newRow("365 days 23 hours") << qint64(365 * 86400 + 23 * 3600) << true;
        QTest::newRow("366 days less a second") << qint64(366 * 86400 - 1) << true;
        QTest::newRow("366 days") << qint64(366 * 86400) << false;
    }
    void scheduleWindow()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(bool, accepted);
        // The current time carries 250 ms while the scheduled time has whole seconds. At offset 0
        // the schedule is thus a quarter of a second in the past and must still be accepted, so
        // milliseconds may not decide. From this date 366 days lead to 28 February 2025, the same
        // day a year later, because 29 February 2024 lies between.
        const QDateTime now(QDate(2024, 2, 28), QTime(10, 30, 0, 250));
        const QDateTime at = QDateTime(now.date(), QTime(10, 30, 0)).addSecs(offsetSeconds);
        QCOMPARE(ScheduleInWindow(at, now), accepted);
    }

    void scheduleTexts()
    {
        const QDateTime at = ParseScheduleTime(QStringLiteral("2024-03-01"), QStringLiteral("08:05:09"));
        QVERIFY(at.isValid());
        QCOMPARE(WireScheduleTime(at), QStringLiteral("20240301080509"));
        QCOMPARE(BoxScheduleTime(at), QStringLiteral("2024-03-01 08:05:09"));
        // 30 February must give an invalid time and not roll over into March; the same goes for
        // hour 25.
        QVERIFY(!ParseScheduleTime(QStringLiteral("2024-02-30"), QStringLiteral("08:00:00")).isValid());
        QVERIFY(!ParseScheduleTime(QStringLiteral("2024-03-01"), QStringLiteral("25:00:00")).isValid());
    }

    void checksInOrder_data()
    {
        // Most rows break one rule, and several break two at once; the expected result is then the
        // check that comes first. That pins both the order of the checks and the message the user
        // sees.
        QTest::addColumn<int>("mobileTotal");
        QTest::addColumn<int>("mobileTicked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<qint64>("scheduleOffset"); // seconds; 0 = not scheduled
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");

        const QString tooLong = QString(501, QLatin1Char('x'));
        QTest::newRow("no numbers before empty text")
            << 0 << 0 << "" << false << qint64(0) << int(SendCheck::NoNumbers) << QStringLiteral("请导入手机号！") << 3;
        QTest::newRow("none ticked before empty text")
            << 5 << 0 << "" << false << qint64(0) << int(SendCheck::NoneTicked)
            << QStringLiteral("请选择要发送的手机号！") << 3;
        // Text made up of blanks and line breaks counts as empty.
        QTest::newRow("blank text") << 5 << 5 << " \n " << false << qint64(0) << int(SendCheck::EmptyText)
                                    << QStringLiteral("请输入短信内容！") << 3;
        QTest::newRow("long too long before schedule")
            << 5 << 5 << tooLong << true << qint64(-60) << int(SendCheck::LongTooLong)
            << QStringLiteral("长短信模式发送 总长度不能大于500字！") << 3;
        // The limit itself is allowed: 500 characters pass, while the 501 of the row above do not.
        QTest::newRow("long at the limit")
            << 5 << 5 << tooLong.left(500) << true << qint64(0) << int(SendCheck::Passed) << QString() << 0;
        // 500 emoji are 1000 UTF-16 units, so the limit has to count characters, as the page
        // splitting does.
        QTest::newRow("long limit counts an emoji once") << 5 << 5 << QStringLiteral("😀").repeated(500) << true
                                                         << qint64(0) << int(SendCheck::Passed) << QString() << 0;
        QTest::newRow("schedule past before forbidden word")
            << 5 << 5 << QStringLiteral("开发票") << false << qint64(-60) << int(SendCheck::ScheduleWindow)
            << QStringLiteral("定时短信发送时间不得小于当前时间，并且时间不得大于一年！") << 3;
        // The text contains both listed words, and the message names the one listed first,
        // although the other stands earlier in the text. The schedule an hour ahead is valid and
        // lets the check get this far.
        QTest::newRow("forbidden word") << 5 << 5 << QStringLiteral("开发票") << false << qint64(3600)
                                        << int(SendCheck::ForbiddenWord) << QStringLiteral("内容有非法字符【发票】")
                                        << 0;
        QTest::newRow("clean text") << 5 << 5 << QStringLiteral("你好") << false << qint64(0) << int(SendCheck::Passed)
                                    << QString() << 0;
    }
    void checksInOrder()
    {
        QFETCH(int, mobileTotal);
        QFETCH(int, mobileTicked);
        QFETCH(QString, text);
        QFETCH(bool, longMode);
        QFETCH(qint64, scheduleOffset);
        QFETCH(int, check);
        QFETCH(QString, message);
        QFETCH(int, kind);

        // The current time is an argument of the check, so the schedule rows give the same result
        // on any day.
        const QDateTime now(QDate(2024, 5, 1), QTime(9, 0, 0));
        MessageOptions options;
        options.text = text;
        options.longMode = longMode;
        options.scheduled = scheduleOffset != 0;
        options.scheduleAt = now.addSecs(scheduleOffset);
        AccountLimits limits;
        limits.longSmsMaxChars = 500;
        // The empty entry must be ignored: QString finds an empty string in every text, so taken
        // as a word it would make the last row fail.
        const ForbiddenWords words =
            ForbiddenWords::fromLines({QString(), QStringLiteral("发票"), QStringLiteral("开")});
        // The counts are total and ticked for mobiles, then the same pair for PHS numbers, which
        // stay at zero here.
        const CheckOutcome outcome = CheckBeforeOnline({mobileTotal, mobileTicked, 0, 0}, options, limits, words, now);
        QCOMPARE(int(outcome.check), check);
        QCOMPARE(outcome.message, message);
        // The kind is compared only for a failed check, so the 0 in the rows that pass is just a
        // filler.
        if (!outcome.passed())
            QCOMPARE(outcome.kind, kind);
    }

    void balanceCheck_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("passed");
        // 3 mobiles x 2 pages + 2 PHS x 2 pages = 10 pages = 100 points
        QTest::newRow("exact balance") << 100 << true;
        QTest::newRow("one point short") << 99 << false;
    }
    void balanceCheck()
    {
        QFETCH(int, balance);
        QFETCH(bool, passed);
        MessageOptions options;
        // 71 characters are one over a mobile page of 70 and also over a PHS page, so every number
        // needs 2 pages.
        options.text = QString(71, QLatin1Char('a'));
        AccountLimits limits;
        limits.balancePoints = balance;
        limits.mobilePageChars = 70;
        const CheckOutcome outcome = CheckBalance({3, 3, 2, 2}, options, limits);
        QCOMPARE(outcome.passed(), passed);
        if (!passed) {
            QCOMPARE(outcome.message, QStringLiteral("账号余额不足，请联系客服充值！"));
            QCOMPARE(outcome.kind, 2);
        }
    }

    void loadsForbiddenWordFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        // The encoding is not passed to the loader, which has to tell GBK from UTF-8 by itself.
        // The CR must go with the line end, or the word would end in it and match nothing.
        QTest::newRow("GBK lines") << TextCodec::toGbk(QStringLiteral("赌博\r\n发票\r\n")) << QStringLiteral("开发票")
                                   << QStringLiteral("发票");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF").append(QStringLiteral("发票\n").toUtf8())
                                        << QStringLiteral("开发票") << QStringLiteral("发票");
        // Both words occur and "a" stands first in the text, but the order of the file decides
        // which one is reported.
        QTest::newRow("first in file order")
            << QStringLiteral("b\na\n").toUtf8() << QStringLiteral("ab") << QStringLiteral("b");
        QTest::newRow("case-sensitive") << QByteArray("ABC\n") << QStringLiteral("abc") << QString();
        QTest::newRow("blank lines forbid nothing")
            << QByteArray("\n\r\n\n") << QStringLiteral("any text") << QString();
        // Only the line end is stripped. A line holding one space is a word of its own and matches
        // any text with a space in it.
        QTest::newRow("space line is exact") << QByteArray(" \n") << QStringLiteral("a b") << QStringLiteral(" ");
    }
    void loadsForbiddenWordFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, found);
        ScratchHome home(false);
        // The scratch home is created before defaultFile() is asked for the path, so the words are
        // written to and read from the temporary place.
        QFile file(ForbiddenWords::defaultFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // load() opens the file again by its path, so the buffered bytes have to be on disk by
        // then.
        file.close();
        QCOMPARE(ForbiddenWords::load(ForbiddenWords::defaultFile()).firstIn(text), found);
    }

    void missingForbiddenWordFileForbidsNothing()
    {
        ScratchHome home(false);
        // A missing file gives an empty word list and not an error, so nothing is forbidden.
        QVERIFY(ForbiddenWords::load(ForbiddenWords::defaultFile()).words().isEmpty());
    }

    void findsCharactersGbkLacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lacking");
        QTest::newRow("Chinese and ASCII") << QStringLiteral("您好，明天10:00开会? OK") << QStringList();
        QTest::newRow("full-width and symbols") << QStringLiteral("ＡＢＣ①№￥…—") << QStringList();
        // Each missing character is listed once, in order of first appearance, and as a whole
        // emoji rather than as two surrogate halves.
        QTest::newRow("emoji once each, in order")
            << QStringLiteral("🎉新年😀快乐🎉") << QStringList{QStringLiteral("🎉"), QStringLiteral("😀")};
        QTest::newRow("a rare name beyond GBK") << QStringLiteral("吉𠮷") << QStringList{QStringLiteral("𠮷")};
        // Converters often put "?" in place of what they cannot encode. Looking for "?" in the
        // result would wrongly report the ones the text already had.
        QTest::newRow("question marks of the text itself")
            << QStringLiteral("??😀?") << QStringList{QStringLiteral("😀")};
        QTest::newRow("empty") << QString() << QStringList();
    }
    void findsCharactersGbkLacks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lacking);
        QCOMPARE(TextCodec::charactersGbkLacks(text), lacking);
    }

    void batchesOf2500()
    {
        RecipientList list;
        list.assign(numbered(2500), true);
        const std::vector<Batch> batches = PlanBatches(list);
        QCOMPARE(int(batches.size()), 3);
        QCOMPARE(batches[0].numbers.size(), 1000);
        QCOMPARE(batches[1].numbers.size(), 1000);
        QCOMPARE(batches[2].numbers.size(), 500);
        // The batches follow each other without gap or overlap: the second starts at index 1000,
        // right after the 1000 entries of the first.
        QCOMPARE(batches[1].numbers.first(), list.number(1000));
        QCOMPARE(batches[2].numbers.last(), list.number(2499));
        // Positions count from 1 and indexes from 0, so the entry at index 2499 has position 2500.
        QCOMPARE(batches[2].lastPosition, 2500);
    }

    void untickedEntryAtPosition1000()
    {
        RecipientList list;
        list.assign(numbered(1500), true);
        list.setTicked(999, false); // position 1000
        const std::vector<Batch> batches = PlanBatches(list);
        QCOMPARE(int(batches.size()), 2);
        // A batch is filled with 1000 ticked numbers, not cut after 1000 list entries. The
        // unticked entry is skipped and the one after it moves up into its place.
        QCOMPARE(batches[0].numbers.size(), 1000);
        QCOMPARE(batches[0].numbers.at(998), list.number(998));  // position 999
        QCOMPARE(batches[0].numbers.at(999), list.number(1000)); // position 1001
        // The position is that of the last number taken, counted over the whole list with the
        // unticked entry included; it therefore differs from the batch size.
        QCOMPARE(batches[0].lastPosition, 1001);
        QCOMPARE(batches[1].numbers.size(), 499);
        QVERIFY(!batches[0].numbers.contains(list.number(999)));
        QVERIFY(!batches[1].numbers.contains(list.number(999)));
    }

    void batchOfExactly1000AndEmptyList()
    {
        RecipientList list;
        QVERIFY(PlanBatches(list).empty());
        list.assign(numbered(1000), true);
        // An exact multiple of the batch size must not leave an empty batch at the end.
        QCOMPARE(int(PlanBatches(list).size()), 1);
        // The numbers are still in the list, but with none ticked there is nothing to plan, the
        // same as for an empty list.
        list.tickNone();
        QVERIFY(PlanBatches(list).empty());
    }

    void chargedMessages_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("longMessage");
        QTest::addColumn<int>("feeChars");
        QTest::addColumn<int>("charged");
        // The fee length applies to long messages only: 70 characters exceed 67 but are charged
        // once as a plain page.
        QTest::newRow("plain page") << 70 << false << 67 << 1;
        QTest::newRow("long, 67 characters") << 67 << true << 67 << 1;
        QTest::newRow("long, 68 characters") << 68 << true << 67 << 2;
        // The count is rounded up: 201 is exactly 3 x 67 and costs 3, while one more character
        // starts a fourth.
        QTest::newRow("long, 201 characters") << 201 << true << 67 << 3;
        QTest::newRow("long, 202 characters") << 202 << true << 67 << 4;
        // Without a fee length there is nothing to divide by, so the message is charged once.
        QTest::newRow("long, no fee length from the gateway") << 300 << true << 0 << 1;
    }
    void chargedMessages()
    {
        QFETCH(int, length);
        QFETCH(bool, longMessage);
        QFETCH(int, feeChars);
        QFETCH(int, charged);
        QCOMPARE(ChargedMessages(QString(length, QChar(0x77ED)), longMessage, feeChars), charged);
    }

    void summaryText_data()
    {
        // Each answered page: result, numbers, messages charged each, no answer.
        using Page = std::tuple<int, int, int, bool>;
        QTest::addColumn<int>("numbers");
        QTest::addColumn<QList<Page>>("pages");
        QTest::addColumn<bool>("pagesApart");
        QTest::addColumn<QString>("text");
        QTest::newRow("10 numbers, 2 pages")
            << 10 << QList<Page>{{0, 10, 1, false}, {0, 10, 1, false}} << true
            << QStringLiteral("本次共发送短信 10 条，成功 20 条，失败 0 条。扣费20条。\n"
                              "发送号码 10 个，短信 20 页：成功 20 页，失败 0 页。");
        // 10 successful pages at 3 messages each cost 30. The extra line about long messages
        // explains why the fee is higher than the number of pages.
        QTest::newRow("long message of 3 fee lengths")
            << 10 << QList<Page>{{0, 10, 3, false}} << true
            << QStringLiteral("本次共发送短信 10 条，成功 10 条，失败 0 条。扣费30条。\n"
                              "发送号码 10 个，短信 10 页：成功 10 页，失败 0 页。\n"
                              "长短信按字数计费：成功的 10 页共扣费 30 条。");
        // The two entries with code 103 are added up to 1200 pages, and the reasons are sorted by
        // code, so code 1 comes first although it was added last. The 1000 unanswered pages count
        // as failed and are reported again as unknown. Only the 200 successful ones are charged.
        QTest::newRow("refusals by code")
            << 1200 << QList<Page>{{103, 1000, 1, false}, {0, 200, 1, false}, {103, 200, 1, false}, {1, 1000, 1, true}}
            << true
            << QStringLiteral(
                   "本次共发送短信 1200 条，成功 200 条，失败 2200 条。扣费200条。\n"
                   "发送号码 1200 个，短信 2400 页：成功 200 页，失败 2200 页。\n"
                   "失败原因：通讯失败（代码 1） 1000 页；提交短信余额不足（代码 103） 1200 页。\n"
                   "其中 1000 条结果未知（网关未作答，可能已送达并扣费），留在失败箱中，重新发送前会先询问。");
        // A code without a text of its own gets a general wording, with the code still shown.
        QTest::newRow("a code without a text")
            << 3 << QList<Page>{{7, 3, 1, true}} << true
            << QStringLiteral("本次共发送短信 3 条，成功 0 条，失败 3 条。扣费0条。\n"
                              "发送号码 3 个，短信 3 页：成功 0 页，失败 3 页。\n"
                              "失败原因：网关答复无法识别（代码 7） 3 页。\n"
                              "其中 3 条结果未知（网关未作答，可能已送达并扣费），"
                              "留在失败箱中，重新发送前会先询问。");
        // With pagesApart false the line that sets numbers against pages is left out, since each
        // row counted is already a page. The fee is 3 x 2 = 6; the 2 refused pages cost nothing.
        QTest::newRow("resend: rows are pages")
            << 5 << QList<Page>{{0, 3, 2, false}, {110, 2, 1, false}} << false
            << QStringLiteral("本次共发送短信 5 条，成功 3 条，失败 2 条。扣费6条。\n"
                              "长短信按字数计费：成功的 3 页共扣费 6 条。\n"
                              "失败原因：帐户状态异常（代码 110） 2 页。");
    }
    void summaryText()
    {
        using Page = std::tuple<int, int, int, bool>;
        QFETCH(int, numbers);
        QFETCH(QList<Page>, pages);
        QFETCH(bool, pagesApart);
        QFETCH(QString, text);
        SendTally tally;
        // The count of numbers is set on its own because it cannot be worked out from the pages:
        // 10 numbers with 2 pages each add up to 20.
        tally.numbers = numbers;
        for (const auto &[result, count, charge, noAnswer] : pages)
            tally.add(result, count, charge, noAnswer);
        QCOMPARE(SendSummary(tally, pagesApart), text);
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSendingCore)
#include "TestSendingCore.moc"
