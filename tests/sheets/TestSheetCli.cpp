// moyun-cli sheet: worksheets and rows on standard output.

#include "SheetTestSupport.h"

#include "support/ScratchHome.h"

#include <QProcess>
#include <QTemporaryDir>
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
    process.start(BuiltProgram(QStringLiteral("moyun-cli")), QStringList{QStringLiteral("sheet")} + arguments);
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestSheetCli : public QObject
{
    Q_OBJECT

private slots:
    void listsWorksheets();
    void printsRows();
    void textFilesHaveNoHeaderByDefault();
    void errorsAndUsage_data();
    void errorsAndUsage();

private:
    QTemporaryDir m_dir;
};

void TestSheetCli::listsWorksheets()
{
    const Run run = runCli({TestData(QStringLiteral("sheets/contacts-xlwt.xls")), QStringLiteral("--list")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString::fromUtf8("客户名单\nIt's 2024\n空表\n"));
}

void TestSheetCli::printsRows()
{
    const Run run = runCli(
        {TestData(QStringLiteral("sheets/handmade.xlsx")), QStringLiteral("--sheet"), QString::fromUtf8("手工 数据")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6); // header, four rows, and the empty text after the last line end
    QCOMPARE(lines.at(0), QString::fromUtf8("姓名\t号码\t值\tF4\tF5\tF6"));
    QCOMPARE(lines.at(2), QString::fromUtf8("第一行\\r\\n第二行\t\t姓名x\t\t2024-03-01\t1900-01-01 12:00:00"));

    const QString csv = m_dir.filePath(QStringLiteral("cells.csv"));
    // Escapes inside, at both ends and next to each other.
    QVERIFY(WriteFile(csv, "\"a\tb\",\"c\\d\",\"e\nf\"\n\"\t\\x\r\n\",plain,\"\\\\\"\n"));
    const Run escaped = runCli({csv, QStringLiteral("--header"), QStringLiteral("no")});
    QCOMPARE(escaped.exitCode, 0);
    QCOMPARE(escaped.out, QStringLiteral("F1\tF2\tF3\na\\tb\tc\\\\d\te\\nf\n\\t\\\\x\\r\\n\tplain\t\\\\\\\\\n"));
}

void TestSheetCli::textFilesHaveNoHeaderByDefault()
{
    const QString csv = m_dir.filePath(QStringLiteral("numbers.txt"));
    QVERIFY(WriteFile(csv, "13800138000\n13900139000\n"));
    QCOMPARE(runCli({csv}).out, QStringLiteral("F1\n13800138000\n13900139000\n"));
    QCOMPARE(runCli({csv, QStringLiteral("--header"), QStringLiteral("yes")}).out,
             QStringLiteral("13800138000\n13900139000\n"));
    QCOMPARE(runCli({csv, QStringLiteral("--list")}).out, QStringLiteral("numbers#txt\n"));
}

void TestSheetCli::errorsAndUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString book = TestData(QStringLiteral("sheets/contacts-openpyxl.xlsx"));
    QTest::newRow("no file") << QStringList{} << 64 << QStringLiteral("usage");
    QTest::newRow("two files") << QStringList{book, book} << 64 << QStringLiteral("usage");
    QTest::newRow("bad header value") << QStringList{book, QStringLiteral("--header"), QStringLiteral("maybe")} << 64
                                      << QStringLiteral("usage");
    QTest::newRow("sheet without a name")
        << QStringList{book, QStringLiteral("--sheet")} << 64 << QStringLiteral("usage");
    QTest::newRow("unknown option") << QStringList{book, QStringLiteral("--all")} << 64 << QStringLiteral("usage");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/a.xlsx")} << 1
                                  << QString::fromUtf8("/nonexistent/a.xlsx”不存在");
    QTest::newRow("no such sheet") << QStringList{book, QStringLiteral("--sheet"), QStringLiteral("Nope")} << 1
                                   << QStringLiteral("Nope");
    QTest::newRow("zip bomb") << QStringList{TestData(QStringLiteral("sheets/hostile-bomb.xlsx"))} << 1
                              << QString::fromUtf8("zip 炸弹");
}

void TestSheetCli::errorsAndUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestSheetCli)
#include "TestSheetCli.moc"
