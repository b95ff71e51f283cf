// Delimited text files (.txt, .csv) read as tables.

#include "SheetTestSupport.h"

#include "platform/sheets/SheetTable.h"
#include "platform/sheets/SheetWorkbook.h"
#include "platform/sheets/TextWorkbook.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Rows = QList<QStringList>;

namespace {

// GBK is not one of the encodings in Qt's own enum, so the encoder is looked up by name and the Qt
// build has to supply it, for example through ICU.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    // encode() returns a proxy that converts lazily; the QByteArray return type makes it convert
    // here, while the local encoder still exists.
    return encoder.encode(text);
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data twin runs
// once for each row of it. The tests share only m_dir, so each uses file names of its own there.
class TestSheetText : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void header_data();
    void header();
    void gbkAfterLongAsciiStart();
    void tableNameReplacesDots();
    void hostileFiles_data();
    void hostileFiles();
    void longRowIsBounded();
    void tooManyFields();
    void widthComesFromTheFirstRows();
    void pipesAndDevicesAreRefused();

private:
    QTemporaryDir m_dir;
};

// rows() reads without a header, so each expected table opens with the made-up names F1, F2 and so
// on, and the file's first line is data.
void TestSheetText::rows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("expected");

    QTest::newRow("LF") << QByteArray("13800138000,a\n13900139000,b\n")
                        << R({{"F1", "F2"}, {"13800138000", "a"}, {"13900139000", "b"}});
    QTest::newRow("CRLF, no final line end") << QByteArray("1,2\r\n3,4") << R({{"F1", "F2"}, {"1", "2"}, {"3", "4"}});
    QTest::newRow("CR") << QByteArray("1,2\r3,4\r") << R({{"F1", "F2"}, {"1", "2"}, {"3", "4"}});
    // Inside quotes a doubled quote stands for one, and line breaks stay as they were written: the
    // CR LF is not turned into a plain LF.
    QTest::newRow("quoted comma, quote, line breaks")
        << QByteArray("\"Zhang, San\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"a\nb\"\n")
        << R({{"F1", "F2", "F3", "F4"}, {"Zhang, San", "say \"hi\"", "two\r\nlines", "a\nb"}});
    QTest::newRow("quote inside an unquoted field stays")
        << QByteArray("5\"x,a\"\"b\n") << R({{"F1", "F2"}, {"5\"x", "a\"\"b"}});
    QTest::newRow("text after a closing quote is kept")
        << QByteArray("\"ab\"cd,e\n") << R({{"F1", "F2"}, {"abcd", "e"}});
    // Five lines give three rows. The second and fourth hold nothing and vanish, ",,\n" has fields
    // and stays, and "d" is filled up to the width of three.
    QTest::newRow("empty lines skipped, a line of empty fields kept, short rows padded")
        << QByteArray("a,b,c\n\n,,\n\r\nd\n") << R({{"F1", "F2", "F3"}, {"a", "b", "c"}, {"", "", ""}, {"d", "", ""}});
    // No field holds text, so the width falls to one column, the least a table can have, but both
    // lines still count as rows.
    QTest::newRow("lines of empty fields only") << QByteArray(",,\n,\n") << R({{"F1"}, {""}, {""}});
    // An empty field before a used column keeps its place. The third field is empty in both lines,
    // so that column is dropped.
    QTest::newRow("empty fields and trailing comma")
        << QByteArray(",x,\n1,,\n") << R({{"F1", "F2"}, {"", "x"}, {"1", ""}});
    QTest::newRow("UTF-8 with BOM") << (QByteArray("\xEF\xBB\xBF") + u("张三,13800138000\n李四,小灵通\n").toUtf8())
                                    << R({{"F1", "F2"}, {"张三", "13800138000"}, {"李四", "小灵通"}});
    QTest::newRow("UTF-8 without BOM") << u("王五,北京市\n").toUtf8() << R({{"F1", "F2"}, {"王五", "北京市"}});
    // The full-width comma and the curly quotes in the name are two-byte characters in GBK; only
    // the ASCII comma and quotes around them delimit fields.
    QTest::newRow("GBK") << gbk(u("张三,13800138000\n\"李四，“经理”\",广州\n"))
                         << R({{"F1", "F2"}, {"张三", "13800138000"}, {"李四，“经理”", "广州"}});
    // Each of these GBK texts is also valid UTF-8, made of two-byte sequences
    // only (伟业 is CE B0 D2 B5); Chinese UTF-8 would have three-byte ones.
    QTest::newRow("GBK that passes as UTF-8")
        << gbk(u("伟业,13800138000\n一,知\n")) << R({{"F1", "F2"}, {"伟业", "13800138000"}, {"一", "知"}});
    // Data cells keep their outer spaces, while header texts are trimmed (see header_data).
    QTest::newRow("spaces kept") << QByteArray(" 135 0000 0000 , x\n") << R({{"F1", "F2"}, {" 135 0000 0000 ", " x"}});
    // A file with line ends only is a table without rows; a file without bytes is an error (see
    // hostileFiles_data).
    QTest::newRow("only blank lines") << QByteArray("\n\r\n\n") << R({{"F1"}});
}

// Each data row overwrites the same rows.csv. The empty table name lets ReadTable take the file's
// only table.
void TestSheetText::rows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, expected);
    const QString path = m_dir.filePath(QStringLiteral("rows.csv"));
    QVERIFY(WriteFile(path, bytes));
    QCOMPARE(ReadTable(path, {}, false), expected);
}

void TestSheetText::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("header texts, trimmed") << u(" 姓名 ,手机,备注\n张三,13800138000,\n").toUtf8()
                                           << R({{"姓名", "手机", "备注"}, {"张三", "13800138000", ""}});
    // The second header is empty and becomes F2. "name" equals "Name" when case is ignored and
    // becomes F3. The literal F2 in the fourth column then clashes with the name already given to
    // the second, and becomes F4.
    QTest::newRow("empty and repeated headers get positional names")
        << QByteArray("Name,,name,F2\n1,2,3,4\n") << R({{"Name", "F2", "F3", "F4"}, {"1", "2", "3", "4"}});
    QTest::newRow("data wider than the header") << QByteArray("a\n1,2\n") << R({{"a", "F2"}, {"1", "2"}});
    QTest::newRow("header after blank lines, no data") << QByteArray("\n\nx,y\n") << R({{"x", "y"}});
    // A line of empty fields is passed over while the header is being looked for, but the same
    // kind of line after the header is a data row. The three fields of the skipped line do not
    // widen the table.
    QTest::newRow("header after a line of empty fields")
        << QByteArray(",,\nx,y\n1,2\n,\n") << R({{"x", "y"}, {"1", "2"}, {"", ""}});
}

// Uses the .txt extension, where rows() uses .csv, so both are read through the same helper.
void TestSheetText::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, expected);
    const QString path = m_dir.filePath(QStringLiteral("header.txt"));
    QVERIFY(WriteFile(path, bytes));
    QCOMPARE(ReadTable(path, {}, true), expected);
}

void TestSheetText::gbkAfterLongAsciiStart()
{
    // The encoding sample is all ASCII; a GBK line far beyond it still reads right,
    // and so does a UTF-8 line after it.
    QByteArray bytes;
    // 40000 lines of 29 bytes put about 1.16 MB of ASCII before the first byte that tells the
    // encodings apart.
    for (int i = 0; i < 40000; ++i)
        bytes += "13800138000,plain ascii line\n";
    bytes += gbk(u("13900139000,中文备注\n"));
    // With both encodings in one file, no single choice for the whole file can pass; the reader
    // has to decide again as it goes on.
    bytes += u("13700137000,统一码\n").toUtf8();
    const QString path = m_dir.filePath(QStringLiteral("late.csv"));
    QVERIFY(WriteFile(path, bytes));
    const Rows rows = ReadTable(path, {}, false);
    // Row 0 holds the column names and rows 1 to 40000 the ASCII lines, so the GBK line is row
    // 40001 and the UTF-8 line row 40002.
    QCOMPARE(rows.size(), 1 + 40000 + 2);
    QCOMPARE(rows.at(40001), L({"13900139000", "中文备注"}));
    QCOMPARE(rows.at(40002), L({"13700137000", "统一码"}));
}

// A text file has one table, named after the whole file name, extension included, with each dot
// turned into "#".
void TestSheetText::tableNameReplacesDots()
{
    const QString path = m_dir.filePath(QStringLiteral("my.numbers.v2.txt"));
    QVERIFY(WriteFile(path, "1\n"));
    QString error;
    const auto workbook = SheetWorkbook::open(path, &error);
    QVERIFY2(workbook, qPrintable(error));
    QCOMPARE(workbook->sheetNames(), QStringList{QStringLiteral("my#numbers#v2#txt")});
    QCOMPARE(ReadTable(path, QStringLiteral("my#numbers#v2#txt"), false), (R({{"F1"}, {"1"}})));
    // A wrong name fails before any row is read, so ERROR is in the first row, and the message
    // repeats the name that was asked for.
    const Rows wrong = ReadTable(path, QStringLiteral("other#txt"), false);
    QCOMPARE(wrong.first().first(), QStringLiteral("ERROR"));
    QVERIFY(wrong.first().last().contains(QStringLiteral("other#txt")));
}

void TestSheetText::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QStringLiteral("empty.csv") << QByteArray() << u("是空文件");
    QTest::newRow("only a BOM") << QStringLiteral("bom.txt") << QByteArray("\xEF\xBB\xBF") << u("是空文件");
    // Literals with NUL bytes need an explicit length; without it QByteArray would stop at the
    // first NUL and the case would test plain "abc".
    QTest::newRow("binary") << QStringLiteral("binary.csv") << QByteArray("abc\0\x01\x02\xFF", 7) << u("二进制");
    // The signature at the start of the content counts, not the extension, and the message names
    // the format the file really has.
    QTest::newRow("zip renamed") << QStringLiteral("book.csv") << QByteArray("PK\x03\x04\x14\0\0\0", 8) << u(".xlsx");
    QTest::newRow("xls renamed") << QStringLiteral("book.txt") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)
                                 << u(".xls");
    // The literal is split because "a" is a hex digit: written in one piece, the \xFE escape would
    // swallow it.
    QTest::newRow("UTF-16") << QStringLiteral("unicode.txt")
                            << QByteArray("\xFF\xFE"
                                          "a\0,\0b\0",
                                          8)
                            << u("UTF-16");
    QTest::newRow("unclosed quote (truncated)")
        << QStringLiteral("cut.csv") << QByteArray("a,b\n\"13800138000,x\n1,2\n")
        << u("第 2 行开始的带引号字段没有结束引号");
    // The first line is 300000 bytes long, which puts the NUL past the part sampled at opening, so
    // the check has to go on while rows are read.
    QTest::newRow("NUL after the sample")
        << QStringLiteral("late-nul.csv") << (QByteArray(300000, 'a') + "\n" + QByteArray("x\0y\n", 4))
        << u("第 2 行有二进制数据");
}

void TestSheetText::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    QVERIFY(WriteFile(path, bytes));
    const Rows rows = ReadTable(path, {}, false);
    // An error can follow the names and rows already read, so it is looked for in the last row,
    // not the first.
    QCOMPARE(rows.last().first(), QStringLiteral("ERROR"));
    const QString error = rows.last().last();
    QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
}

void TestSheetText::longRowIsBounded()
{
    // An opening quote that never closes in a big file: refused at the row
    // bound, never read whole into one field.
    QByteArray bytes = "x,\"";
    // 20 MB is past the 16 MB bound, and with no closing quote or line end in it only that bound
    // can stop the reading.
    bytes += QByteArray(20 * 1024 * 1024, 'a');
    const QString path = m_dir.filePath(QStringLiteral("long.csv"));
    QVERIFY(WriteFile(path, bytes));
    const Rows rows = ReadTable(path, {}, false);
    QCOMPARE(rows.last().first(), QStringLiteral("ERROR"));
    QVERIFY2(rows.last().last().contains(u("超过 16 MB")), qPrintable(rows.last().last()));
}

void TestSheetText::tooManyFields()
{
    const QString path = m_dir.filePath(QStringLiteral("wide.csv"));
    // One "a" and kMaxColumns - 1 commas make exactly kMaxColumns fields, the widest line allowed.
    QByteArray wide = QByteArray("a") + QByteArray(SheetLimits::kMaxColumns - 1, ',') + "\n";
    QVERIFY(WriteFile(path, wide + wide));
    const Rows ok = ReadTable(path, {}, false);
    QCOMPARE(ok.size(), 3);
    QCOMPARE(ok.first().size(), 1); // the table ends at the last used column
    // One comma more makes 16385 fields. The line is refused although the extra fields are empty
    // and would not have widened the table.
    QVERIFY(WriteFile(path, QByteArray("a") + QByteArray(SheetLimits::kMaxColumns, ',') + "\n"));
    const Rows refused = ReadTable(path, {}, false);
    QCOMPARE(refused.last().first(), QStringLiteral("ERROR"));
    QVERIFY(refused.last().last().contains(QStringLiteral("16384")));
}

void TestSheetText::widthComesFromTheFirstRows()
{
    // The table is as wide as the widest of its first 1000 rows; a later,
    // wider row keeps only the cells that fit.
    QByteArray bytes = "a,b\n";
    // Together with "a,b" this puts kSampleRows + 11 rows before the wide one, safely outside the
    // sample that sets the width.
    for (int i = 0; i < SheetTable::kSampleRows + 10; ++i)
        bytes += "1\n";
    bytes += "x,y,z\n";
    const QString path = m_dir.filePath(QStringLiteral("narrow.csv"));
    QVERIFY(WriteFile(path, bytes));
    const Rows rows = ReadTable(path, {}, false);
    QCOMPARE(rows.first(), L({"F1", "F2"}));
    // The "z" is dropped without an error.
    QCOMPARE(rows.last(), L({"x", "y"}));
}

void TestSheetText::pipesAndDevicesAreRefused()
{
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.csv"));
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so both must be refused
    // by file type before any reading. If that check is lost, this test hangs rather than fails.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = m_dir.filePath(QStringLiteral("zero.txt"));
    // The path itself is a symbolic link with an accepted extension; the check has to judge what
    // the link points to.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString &path : {fifo, device}) {
        const Rows rows = ReadTable(path, {}, false);
        QCOMPARE(rows.last().first(), QStringLiteral("ERROR"));
        QVERIFY2(rows.last().last().contains(QString::fromUtf8("不是普通文件")), qPrintable(rows.last().last()));
    }
}

// Defines this program's main() with a QCoreApplication, so no display is needed. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSheetText)
#include "TestSheetText.moc"
