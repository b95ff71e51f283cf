// Workbooks (.xls, .xlsx) written by real writers, read as tables.

#include "SheetTestSupport.h"
#include "XlsxWriterFixtures.h"

#include "support/ScratchHome.h"

#include "platform/sheets/BiffCells.h"
#include "platform/sheets/CellText.h"
#include "platform/sheets/SheetTable.h"
#include "platform/sheets/SheetWorkbook.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using Rows = QList<QStringList>;

namespace {

QString fixture(const char *name)
{
    return TestData(QStringLiteral("sheets/") + QLatin1String(name));
}

// The one table that the contacts workbook of each writer must give, so differences in how they
// store texts, numbers, dates and booleans may not show. Booleans read as TRUE and FALSE, a date
// without a time of day shows the date alone, and short rows are filled with empty texts.
Rows contactTable()
{
    return R({{"姓名", "手机", "身份证", "生日", "登记时间", "金额", "备注", "VIP"},
              {"张三", "13800138000", "110101199001011000", "1990-01-15", "2023-05-06 14:30:05", "3.14", "", "TRUE"},
              {"李四", "13912345678", "11010119900101123X", "2000-02-29", "2023-05-06", "0.1", "两行\n备注", "FALSE"},
              {"王五", "15800001111", "", "", "", "-2.5", "", ""},
              {"赵六", "", "", "2024-12-31", "", "", "", ""}});
}

// Returns an empty array when the file cannot be opened, which looks the same as an empty file;
// callers that need content have to check for it.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// initTestCase() writes or converts the workbooks that are not kept as fixtures and stores their
// paths in the fields. Qt Test calls it before any _data slot, so those slots can put the paths
// into their rows.
class TestSheetWorkbooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contacts_data();
    void contacts();
    void otherSheets_data();
    void otherSheets();
    void withoutHeader();
    void handmadeParts();
    void date1904();
    void dateTimesReadTheSameInEveryFormat_data();
    void dateTimesReadTheSameInEveryFormat();
    void xlsFormulasAndBooleans();
    void xlsSheetsSharingRecords();
    void libreOfficeFormulas_data();
    void libreOfficeFormulas();
    void cellTexts_data();
    void cellTexts();
    void writerFeatures();
    void sixteenThousandColumns();
    void hostile_data();
    void hostile();
    void orphanEndTagsAreNoCells();

private:
    QTemporaryDir m_dir;
    // The same contacts written twice by libxlsxwriter: here with the texts in the shared string
    // table, below in constant memory mode, which writes them into the cells themselves.
    QString m_sharedStrings;
    QString m_inlineStrings;
    // Saved by LibreOffice from the openpyxl contacts and from a spreadsheet
    // of formulas: [0] contacts, [1] formulas.
    QStringList m_libreOfficeXlsx;
    // Same order of files as in m_libreOfficeXlsx.
    QStringList m_libreOfficeXls;
};

// If a check fails here, Qt Test runs none of the other tests, so they can rely on the files being
// there.
void TestSheetWorkbooks::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sharedStrings = m_dir.filePath(QStringLiteral("contacts-libxlsxwriter.xlsx"));
    m_inlineStrings = m_dir.filePath(QStringLiteral("contacts-libxlsxwriter-constant-memory.xlsx"));
    QVERIFY(XlsxWriterFixtures::writeContacts(m_sharedStrings, false));
    QVERIFY(XlsxWriterFixtures::writeContacts(m_inlineStrings, true));

    // The order matters: the converted files come back in it, and the tests pick them by index, 0
    // for the contacts and 1 for the formulas.
    const QStringList sources{fixture("contacts-openpyxl.xlsx"), fixture("formulas-libreoffice.fods")};
    QString error;
    m_libreOfficeXlsx =
        ConvertWithLibreOffice(sources, QStringLiteral("xlsx"), m_dir.filePath(QStringLiteral("lo-xlsx")), &error);
    QVERIFY2(m_libreOfficeXlsx.size() == 2, qPrintable(error));
    // The part after the colon names LibreOffice's export filter. Each format gets an output
    // folder of its own.
    m_libreOfficeXls = ConvertWithLibreOffice(sources, QStringLiteral("xls:MS Excel 97"),
                                              m_dir.filePath(QStringLiteral("lo-xls")), &error);
    QVERIFY2(m_libreOfficeXls.size() == 2, qPrintable(error));
}

// One row per writer. The xls column tells contacts() which kind of workbook the file must be
// recognised as.
void TestSheetWorkbooks::contacts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("xls");
    QTest::newRow("openpyxl") << fixture("contacts-openpyxl.xlsx") << false;
    QTest::newRow("xlwt") << fixture("contacts-xlwt.xls") << true;
    QTest::newRow("libxlsxwriter") << m_sharedStrings << false;
    QTest::newRow("libxlsxwriter, constant memory") << m_inlineStrings << false;
    QTest::newRow("LibreOffice .xlsx") << m_libreOfficeXlsx.value(0) << false;
    QTest::newRow("LibreOffice .xls") << m_libreOfficeXls.value(0) << true;
}

// Checks the kind and the sheet names on the open workbook, then reads the first sheet twice, by
// its name and with an empty name; both must give the same table.
void TestSheetWorkbooks::contacts()
{
    QFETCH(QString, path);
    QFETCH(bool, xls);
    QString error;
    const auto workbook = SheetWorkbook::open(path, &error);
    QVERIFY2(workbook, qPrintable(error));
    QCOMPARE(workbook->kind(), xls ? SheetWorkbook::Kind::Xls : SheetWorkbook::Kind::Xlsx);
    QCOMPARE(workbook->sheetNames(), L({"客户名单", "It's 2024", "空表"}));
    QCOMPARE(ReadTable(path, QString::fromUtf8("客户名单"), true), contactTable());
    QCOMPARE(ReadTable(path, {}, true), contactTable()); // the first sheet
}

void TestSheetWorkbooks::otherSheets_data()
{
    // Reuses the list of files. The xls column comes along and is simply not fetched.
    contacts_data();
}

void TestSheetWorkbooks::otherSheets()
{
    QFETCH(QString, path);
    // The apostrophe and the space in the sheet name have to be matched as they stand, without
    // quoting or escaping.
    QCOMPARE(ReadTable(path, QStringLiteral("It's 2024"), true), R({{"号码"}, {"13700137000"}}));
    // An empty sheet still has one column, F1, and no rows, with or without a header.
    QCOMPARE(ReadTable(path, QString::fromUtf8("空表"), true), R({{"F1"}}));
    QCOMPARE(ReadTable(path, QString::fromUtf8("空表"), false), R({{"F1"}}));
    // An unknown sheet is an error that names it, not a fall back to the first sheet.
    const Rows missing = ReadTable(path, QStringLiteral("Sheet9"), true);
    QCOMPARE(missing.first().first(), QStringLiteral("ERROR"));
    QVERIFY(missing.first().last().contains(QStringLiteral("Sheet9")));
}

void TestSheetWorkbooks::withoutHeader()
{
    Rows expected = contactTable();
    // Without a header the eight header texts become the first data row, and made-up names go
    // above them.
    expected.prepend(L({"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"}));
    QCOMPARE(ReadTable(fixture("contacts-openpyxl.xlsx"), {}, false), expected);
}

void TestSheetWorkbooks::handmadeParts()
{
    // Written by tests/data/sheets/make_fixtures.py: the workbook outside xl/,
    // relationship targets relative, with "..", and absolute; a chart sheet;
    // rich text with phonetic runs; _xHHHH_ escapes; errors, booleans, ISO
    // dates, built-in and custom date formats; cells without references.
    const QString path = fixture("handmade.xlsx");
    QString error;
    const auto workbook = SheetWorkbook::open(path, &error);
    QVERIFY2(workbook, qPrintable(error));
    QCOMPARE(workbook->sheetNames(), L({"手工 数据", "第二张"}));
    // Columns four to six have no header text and get their names by position. Errors read as
    // their code, such as #DIV/0!, and rows without a value in the last columns are filled up.
    QCOMPARE(ReadTable(path, QString::fromUtf8("手工 数据"), true),
             R({{"姓名", "号码", "值", "F4", "F5", "F6"},
                {"张三 ", "13800138000", "TRUE", "#DIV/0!", "2024-03-01 08:30:00", ""},
                {"第一行\r\n第二行", "", "姓名x", "", "2024-03-01", "1900-01-01 12:00:00"},
                {"a_x0041_b", "7", "2024-03-01 08:30:00", "1234.5", "张三 ", ""},
                {"", "", "富文本", "", "", ""}}));
    // The only value stands in the second column; the empty first column is kept, so the value
    // does not move to the left.
    QCOMPARE(ReadTable(path, QString::fromUtf8("第二张"), false), R({{"F1", "F2"}, {"", "42"}}));
}

// In the 1904 date system day 0 is 1904-01-01, and serials are 1462 lower than in the 1900 system:
// 2024-01-01 is 43830 instead of 45292. Reading such a workbook with the wrong base would move its
// dates by four years and a day.
void TestSheetWorkbooks::date1904()
{
    QCOMPARE(ReadTable(fixture("date1904.xlsx"), {}, false), R({{"F1", "F2"}, {"1904-01-01", "2024-01-01"}}));
}

// A date-time cell reads as its value, with its time of day when it has one,
// whatever its format shows and whichever writer wrote it.
void TestSheetWorkbooks::dateTimesReadTheSameInEveryFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("openpyxl .xlsx") << fixture("dates-openpyxl.xlsx");
    QTest::newRow("xlwt .xls") << fixture("dates-xlwt.xls");
}

// The value alone decides: 14:30:05 appears even under a format that shows only the date, and
// midnight leaves the time out even under a date-time format.
void TestSheetWorkbooks::dateTimesReadTheSameInEveryFormat()
{
    QFETCH(QString, path);
    QCOMPARE(ReadTable(path, QString::fromUtf8("日期"), true), R({{"说明", "值"},
                                                                  {"日期格式带时间", "2024-05-06 14:30:05"},
                                                                  {"日期格式午夜", "2024-05-06"},
                                                                  {"日期时间格式", "2023-01-02 08:09:10"},
                                                                  {"日期时间格式午夜", "2023-01-02"},
                                                                  {"内置日期格式带时间", "1999-12-31 23:59:59"}}));
}

void TestSheetWorkbooks::xlsFormulasAndBooleans()
{
    // The results cached in formula cells (a number, a text in the record that
    // follows, an error, a boolean, a date by the cell's format) and a boolean
    // cell, as the sheet shows them.
    QCOMPARE(ReadTable(fixture("formulas-xlwt.xls"), {}, true),
             R({{"号码", "文本", "真假", "错误", "否", "日期"},
                {"13800138000", "张三", "TRUE", "#N/A", "FALSE", "2024-03-01 12:00:00"}}));
}

void TestSheetWorkbooks::xlsSheetsSharingRecords()
{
    // A workbook stream whose 20 000 worksheets all name the same records, 50 000
    // formulas: read once for each of them, it would take minutes and gigabytes.
    const auto record = [](quint16 id, const QByteArray &body) -> QByteArray {
        // A record is a four-byte header, the id and the body's length as little-endian 16-bit
        // numbers, followed by the body. The length field limits a body to 65535 bytes.
        QByteArray bytes(4, '\0');
        qToLittleEndian<quint16>(id, bytes.data());
        qToLittleEndian<quint16>(quint16(body.size()), bytes.data() + 2);
        return bytes + body;
    };
    // The record that opens a part of the stream; kind tells the workbook's own part (5) from a
    // worksheet (0x10).
    const auto bof = [&](quint16 kind) -> QByteArray {
        QByteArray body(16, '\0');
        qToLittleEndian<quint16>(0x0600, body.data());
        qToLittleEndian<quint16>(kind, body.data() + 2);
        return record(0x0809, body);
    };
    constexpr int kSheets = 20000;
    constexpr int kFormulas = 50000;
    // A four-byte record header and the nine-byte body built in the loop below.
    const qsizetype boundSheetSize = 4 + 9;
    // Each sheet record carries the position of the worksheet, so it has to be known before the
    // first is written: 20 bytes for the opening record, 20000 times 13, and 4 for the closing
    // record give 260024.
    const qsizetype sheetAt = bof(5).size() + kSheets * boundSheetSize + 4;
    QByteArray stream = bof(5);
    for (int i = 0; i < kSheets; ++i) {
        QByteArray body(9, '\0');
        // The body starts with the worksheet's position, the same for all sheets. Byte 6 is the
        // length of the name and byte 8 its only character, so the sheets share the name "a" too.
        qToLittleEndian<quint32>(quint32(sheetAt), body.data());
        body[6] = 1;
        body[8] = 'a';
        stream += record(0x0085, body);
    }
    stream += record(0x000A, {});
    // Checks the sum above against the bytes really written; if it were off, the sheet records
    // would point into the middle of another record.
    QCOMPARE(stream.size(), sheetAt);
    stream += bof(0x10);
    for (int i = 0; i < kFormulas; ++i) {
        // Row, column and, from byte 6, the cached result as a double. The formulas fill rows of
        // 256 cells, the full width of an .xls sheet.
        QByteArray body(20, '\0');
        qToLittleEndian<quint16>(quint16(i / 256), body.data());
        qToLittleEndian<quint16>(quint16(i % 256), body.data() + 2);
        qToLittleEndian<double>(double(i), body.data() + 6);
        stream += record(0x0006, body);
    }
    stream += record(0x000A, {});

    const std::vector<BiffCells::Sheet> sheets = BiffCells::read(stream);
    QCOMPARE(int(sheets.size()), kSheets);
    // The first sheet gets the shared records in full.
    QCOMPARE(sheets.front().cells.size(), kFormulas);
    // The last formula, 49999, is in row 195, since 195 * 256 = 49920, and in column 79, the
    // remainder; both count from 0.
    QCOMPARE(sheets.front().cells.value(BiffCells::key(195, 79)), QStringLiteral("49999"));
    // Counts the cells over all sheets. Reading the records again for each sheet would give 20000
    // * 50000, a thousand million; the bound of 150000 leaves room for a few repeats without
    // fixing which sheets hold cells.
    qsizetype cells = 0;
    for (const BiffCells::Sheet &sheet : sheets)
        cells += sheet.cells.size();
    QVERIFY2(cells <= 3 * kFormulas, qPrintable(QString::number(cells)));
}

// The two formats differ only in the stored result of the text formula, so that result is a column
// of its own.
void TestSheetWorkbooks::libreOfficeFormulas_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("textResult");
    QTest::newRow(".xlsx") << m_libreOfficeXlsx.value(1) << QString::fromUtf8("张三先生");
    // LibreOffice saves a text formula into .xls with the number 0 as its
    // result (Excel computes it anew when it opens the file); 0 is what the
    // file holds.
    QTest::newRow(".xls") << m_libreOfficeXls.value(1) << QStringLiteral("0");
}

void TestSheetWorkbooks::libreOfficeFormulas()
{
    // LibreOffice keeps each formula's result beside it: a number, a product,
    // a text and a comparison, on a worksheet whose name holds a space.
    QFETCH(QString, path);
    QFETCH(QString, textResult);
    QString error;
    const auto workbook = SheetWorkbook::open(path, &error);
    QVERIFY2(workbook, qPrintable(error));
    QCOMPARE(workbook->sheetNames(), L({"号码 表"}));
    Rows expected =
        R({{"姓名", "区号", "号码", "合计", "称呼", "到期"}, {"张三", "10", "13800138000", "25", "", "TRUE"}});
    // Row 0 is the header, so this is the fifth cell of the only data row, left empty above until
    // the format is known.
    expected[1][4] = textResult;
    QCOMPARE(ReadTable(path, QString::fromUtf8("号码 表"), true), expected);
}

void TestSheetWorkbooks::cellTexts_data()
{
    // How stored values become text, for the writers' forms the fixtures do not reach.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("phone number") << "13800138000" << false << "13800138000";
    // The number is above 2^53, where a double no longer holds every integer, so the digits have
    // to stay text all the way through.
    QTest::newRow("18 digits written as digits") << "123456789012345678" << false << "123456789012345678";
    QTest::newRow("18 digits, 15 significant, 3-digit exponent")
        << "1.10101199001011E+017" << false << "110101199001011000";
    // The 17 digits stand for 110101199001011230. Only the first 15 count in this form, so the
    // final 23 gives way to zeros and the result equals that of the row above.
    QTest::newRow("18 digits, 17 significant") << "1.1010119900101123E+17" << false << "110101199001011000";
    QTest::newRow("exponent form of a phone number") << "1.3800138E10" << false << "13800138000";
    // Here all 17 digits stay: the cut to 15 in the row for the long number must not reach plain
    // decimals like this one.
    QTest::newRow("shortest exact form") << "0.30000000000000004" << false << "0.30000000000000004";
    QTest::newRow("small") << "2.5E-10" << false << "2.5E-10";
    // Day 45352 is 2024-03-01, and 0.354166... of a day is 8.5 hours.
    QTest::newRow("date and time") << "45352.354166666664" << true << "2024-03-01 08:30:00";
    QTest::newRow("last second of 9999") << "2958465.99998843" << true << "9999-12-31 23:59:59";
    // The fraction is 86399.99 seconds, which rounds up to a full day and would fall on the first
    // day of the year 10000. No date can be given for that, so the number itself is shown.
    QTest::newRow("rounds into the year 10000") << "2958465.9999999" << true << "2958465.9999999";
    QTest::newRow("beyond 9999") << "2958466" << true << "2958466";
}

void TestSheetWorkbooks::cellTexts()
{
    QFETCH(QString, stored);
    QFETCH(bool, date);
    QFETCH(QString, expected);
    // The style passed is the one for plain dates, yet rows with a fraction expect a time of day
    // as well.
    if (date)
        QCOMPARE(CellText::fromSerialDate(stored.toDouble(), false, CellText::DateStyle::Date), expected);
    else
        QCOMPARE(CellText::fromStoredNumber(QStringView(stored)), expected);
}

void TestSheetWorkbooks::writerFeatures()
{
    const QString path = m_dir.filePath(QStringLiteral("features.xlsx"));
    QVERIFY(XlsxWriterFixtures::writeFeatures(path));
    const Rows rows = ReadTable(path, {}, false);
    // The made-up names and the only row of the sheet.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), L({"王小明", "3", "13800138000", "2024-02-10", "08:45:00", "1234.5", "0.0000001",
                            "6222021234567890", "123456.789", "-0.5", "tab\there"}));
}

// Uses SheetTable and its cursor directly, to test the widest sheet allowed, its last column name
// and its last cell in each row.
void TestSheetWorkbooks::sixteenThousandColumns()
{
    const QString path = m_dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(XlsxWriterFixtures::writeGrid(path, 3, SheetLimits::kMaxColumns));
    QString error;
    const auto table = SheetTable::open(path, {}, true, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->columnCount(), 16384);
    // The names in the header count from 1, while text() below counts columns from 0, so c16384 is
    // column 16383.
    QCOMPARE(table->columnNames().last(), QStringLiteral("c16384"));
    const auto cursor = table->rows(&error);
    QVERIFY(cursor);
    SheetRow row;
    int count = 0;
    // next() returns false both at the end and on a failure; only failed() after the loop tells
    // them apart.
    while (cursor->next(&row)) {
        ++count;
        QCOMPARE(row.size(), 16384);
        // count has already been raised, so the first data row expects 100000 + 16383 = 116383.
        // The factor is larger than any column index, so a cell from another row or column cannot
        // match by chance.
        QCOMPARE(row.text(16383), QString::number(count * 100000 + 16383));
    }
    QVERIFY(!cursor->failed());
    QCOMPARE(count, 3);
}

void TestSheetWorkbooks::hostile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    const QByteArray xlsx = readBytes(fixture("contacts-openpyxl.xlsx"));
    const QByteArray xls = readBytes(fixture("contacts-xlwt.xls"));
    // An empty array cut in half is still empty, and the cases built from it would test an empty
    // file instead.
    QVERIFY(!xlsx.isEmpty() && !xls.isEmpty());
    // Writes the file at once and returns its path for the row, so all files exist before
    // hostile() runs for the first time.
    auto make = [this](const char *name, const QByteArray &bytes) {
        const QString path = m_dir.filePath(QLatin1String(name));
        WriteFile(path, bytes);
        return path;
    };
    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator random(20240101);
    for (char &byte : noise)
        byte = char(random.generate());

    // A zip archive keeps its directory at the end, so the first half still starts like a zip but
    // has no list of its parts.
    QTest::newRow("xlsx cut in half") << make("cut.xlsx", xlsx.left(xlsx.size() / 2)) << QString::fromUtf8("不完整");
    QTest::newRow("xls cut in half") << make("cut.xls", xls.left(xls.size() / 2)) << QString::fromUtf8("损坏");
    // In this row and the next three the content does not fit the extension, and the message has
    // to say what the file really is.
    QTest::newRow("CSV named .xlsx") << make("csv.xlsx", "a,b\n1,2\n") << QString::fromUtf8("文本文件");
    QTest::newRow("CSV named .xls") << make("csv.xls", "a,b\n1,2\n") << QString::fromUtf8("文本文件");
    QTest::newRow("xlsx named .xls") << make("zip.xls", xlsx) << QString::fromUtf8("zip 压缩包");
    QTest::newRow("xls named .xlsx") << make("ole.xlsx", xls) << QString::fromUtf8("Office 复合文档");
    QTest::newRow("empty .xlsx") << make("empty.xlsx", {}) << QString::fromUtf8("空文件");
    QTest::newRow("empty .xls") << make("empty.xls", {}) << QString::fromUtf8("空文件");
    // The right signature followed by noise gets past the check of the first bytes, so the parser
    // of the container has to refuse it. The zip case below does the same.
    QTest::newRow("noise after an OLE header")
        << make("noise.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise) << QString::fromUtf8("损坏");
    QTest::newRow("noise after a zip header")
        << make("noise.xlsx", QByteArray("PK\x03\x04", 4) + noise) << QString::fromUtf8("zip");
    QTest::newRow("noise, unknown name") << make("noise.dat", noise) << QString::fromUtf8("不是工作簿");
    // This row and the next expect the same reason, so the refusal may not depend on the sizes
    // recorded in the archive being true.
    QTest::newRow("zip bomb") << fixture("hostile-bomb.xlsx") << QString::fromUtf8("zip 炸弹");
    QTest::newRow("zip bomb lying about its size")
        << fixture("hostile-lying-bomb.xlsx") << QString::fromUtf8("zip 炸弹");
    QTest::newRow("entity expansion") << fixture("hostile-dtd.xlsx") << QString::fromUtf8("DTD");
    QTest::newRow("external entity") << fixture("hostile-external-entity.xlsx") << QString::fromUtf8("DTD");
    QTest::newRow("undeclared entity") << fixture("hostile-undeclared-entity.xlsx")
                                       << QString::fromUtf8("未声明的实体引用");
    QTest::newRow("shared string out of range")
        << fixture("hostile-bad-string.xlsx") << QString::fromUtf8("不存在的共享字符串");
    QTest::newRow("column beyond XFD") << fixture("hostile-wide-ref.xlsx") << QString::fromUtf8("16384");
    QTest::newRow("xls declaring huge ranges") << fixture("hostile-huge-ranges.xls") << QString::fromUtf8("范围");
    QTest::newRow("xls declaring huge ranges, mini stream")
        << fixture("hostile-huge-ranges-mini.xls") << QString::fromUtf8("范围");
    QTest::newRow("xls encrypted after its first record")
        << fixture("hostile-encrypted.xls") << QString::fromUtf8("无法读取");
    QTest::newRow("workbook nested 1000 deep")
        << fixture("hostile-deep-workbook.xlsx") << QString::fromUtf8("嵌套超过 256 层");
    QTest::newRow("zip without a workbook") << fixture("hostile-no-workbook.xlsx") << QString::fromUtf8("没有工作簿");
    // No test creates none.xlsx.
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("none.xlsx")) << QString::fromUtf8("不存在");
    // The slash at the end also makes the last section of the path empty, which matters for the
    // check in hostile().
    QTest::newRow("a folder") << m_dir.path() + QStringLiteral("/") << QString::fromUtf8("文件夹");
}

// Each file must end in one ERROR row with a reason, wherever reading stops: at opening, in the
// container or in the middle of a sheet.
void TestSheetWorkbooks::hostile()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const Rows rows = ReadTable(path, {}, true);
    QCOMPARE(rows.last().first(), QStringLiteral("ERROR"));
    const QString error = rows.last().last();
    // Only the file name is looked for, not the whole path. For the folder that part is empty and
    // matches any message, so there the reason alone decides.
    QVERIFY2(error.contains(path.section(QLatin1Char('/'), -1)) && error.contains(reason), qPrintable(error));
}

// The expected table holds two texts, "abc" and "7"; an end tag wrongly taken for a cell would
// show up as extra text or an extra column.
void TestSheetWorkbooks::orphanEndTagsAreNoCells()
{
    // 2000 end-of-cell tags after one cell each once gave that cell's text
    // again: the output grew with the square of the input.
    QCOMPARE(ReadTable(fixture("hostile-orphan-ends.xlsx"), {}, false), R({{"F1", "F2"}, {"abc", ""}, {"", "7"}}));
}

// Each test file has its own main() through this macro, so the two cannot be linked into one
// program.
QTEST_GUILESS_MAIN(TestSheetWorkbooks)
#include "TestSheetWorkbooks.moc"
