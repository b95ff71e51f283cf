// The contact import on a copy of the shipped database, from files written by
// real writers: openpyxl and xlwt (committed fixtures), LibreOffice (saved as
// .xlsx and .xls while the test runs) and hand-made UTF-8 and GBK text files.

#include "ContactsFixture.h"

#include "sheets/SheetTestSupport.h"

#include "TestConfig.h"
#include "contacts/ContactImport.h"
#include "contacts/ImportValues.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The directory macro must expand to a string literal, since it is joined to "/sheets/" at compile
// time. Names are read as Latin-1, so fixture files need plain ASCII names.
QString fixture(const char *name)
{
    return QStringLiteral(MOYUN_TEST_DATA_DIR "/sheets/") + QLatin1String(name);
}

// Each pair is the column of the source file first, then the database field it goes to. Both are
// read as UTF-8, because source columns often have Chinese headers.
QList<ImportMapping> maps(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<ImportMapping> list;
    for (const auto &pair : pairs)
        list.append({QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)});
    return list;
}

// Sets neither the worksheet nor skipKnownNumbers; tests that need them change the returned
// request. Group 0 is accepted without any such group existing, unlike -1 or 99 in
// badInput_data().
ImportRequest request(const QString &path, bool header, const QList<ImportMapping> &mappings, int group = 0)
{
    ImportRequest r;
    r.path = path;
    r.header = header;
    r.groupId = group;
    r.mappings = mappings;
    return r;
}

// The encoder is looked up by name, so Qt needs a codec for GBK. encode() returns a lazy object
// that refers to the encoder; the QByteArray return type makes the conversion happen before the
// local encoder is gone.
QByteArray gbk(const char *utf8)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(QString::fromUtf8(utf8));
}

// "field=count" of every column with unconverted cells.
QStringList unconvertedText(const ImportReport &report)
{
    // Keeps the order of the report, so the expected lists in the tests fix that order too.
    QStringList list;
    for (const ImportReport::Unconverted &column : report.unconverted)
        list << column.field + QLatin1Char('=') + QString::number(column.count);
    return list;
}

} // namespace

// Lets badInput_data() use a list of mappings as a column of its test table, which Qt passes
// around as a variant.
Q_DECLARE_METATYPE(ImportMapping)

class TestContactImport : public QObject
{
    Q_OBJECT

    ContactsFixture f;
    // Holds the files written by file() and the LibreOffice results, and is deleted with the test
    // object. Data rows that use the same file name replace each other's file.
    QTemporaryDir m_dir;
    QStringList m_libreOffice; // contacts-openpyxl.xlsx saved by LibreOffice as .xlsx and as .xls

    // A failed write only leaves a warning in the log. The path is returned all the same, and the
    // test then fails where it uses the file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!WriteFile(path, bytes))
            qWarning() << "cannot write" << path;
        return path;
    }

    // The stored contacts, one text per row: the columns joined by "|", a null as "∅".
    QStringList stored(const char *columns)
    {
        // Ordering by ID gives the order of insertion, so the expected lists also prove that
        // contacts are stored in the order of the file. The column list goes into the SQL as
        // written and may name several columns.
        QStringList rows;
        Statement statement = f.db.prepare(QStringLiteral("SELECT ") + QString::fromLatin1(columns) +
                                           QStringLiteral(" FROM MYN_ClientInfo ORDER BY ID"));
        while (statement.step()) {
            QStringList cells;
            for (int i = 0; i < statement.columnCount(); ++i)
                cells << (statement.isNull(i) ? QStringLiteral("∅") : statement.text(i));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    int contacts() { return f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")); }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        QVERIFY(m_dir.isValid());
        QString error;
        // LibreOffice is started once per format here, not in each test. The order matters:
        // workbooks_data() takes entry 0 as the .xlsx and entry 1 as the .xls. The second format
        // names the export filter after the colon.
        m_libreOffice << ConvertWithLibreOffice({fixture("contacts-openpyxl.xlsx")}, QStringLiteral("xlsx"),
                                                m_dir.filePath(QStringLiteral("lo-xlsx")), &error);
        m_libreOffice << ConvertWithLibreOffice({fixture("contacts-openpyxl.xlsx")}, QStringLiteral("xls:MS Excel 97"),
                                                m_dir.filePath(QStringLiteral("lo-xls")), &error);
        // Both conversions must have given a file, or workbooks() would run with empty paths. The
        // tests therefore need a working LibreOffice.
        QVERIFY2(m_libreOffice.size() == 2, qPrintable(error));
    }

    void init()
    {
        // The reset comes first, so that the change to the view below is made on the fresh state.
        // Without that change, mappings to the CustomField columns would be refused as unknown
        // targets.
        f.reset();
        // Every column a target: the custom slots are hidden in the shipped view.
        f.db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1"));
    }

    void convertsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected"); // "-" when it cannot be converted
        // Kinds go through the table as plain ints, which Qt Test can store and print without
        // further declarations.
        const int date = int(FieldKind::Date), number = int(FieldKind::Number), yesNo = int(FieldKind::YesNo);
        QTest::newRow("iso") << date << "1990-03-07"
                             << "1990-03-07";
        QTest::newRow("slashes") << date << "1990/3/7"
                                 << "1990-03-07";
        QTest::newRow("dots") << date << " 1990.3.7 "
                              << "1990-03-07";
        QTest::newRow("chinese") << date << "1990年3月7日"
                                 << "1990-03-07";
        QTest::newRow("chinese, no day sign") << date << "1990年12月31"
                                              << "1990-12-31";
        // The time is dropped, not rounded: an afternoon time stays on the same day.
        QTest::newRow("workbook date-time") << date << "2023-05-06 14:30:05"
                                            << "2023-05-06";
        QTest::newRow("no such day") << date << "1990-02-30"
                                     << "-";
        QTest::newRow("month 13") << date << "1990/13/1"
                                  << "-";
        // The separator between month and day must be the same as the one between year and month.
        QTest::newRow("mixed separators") << date << "1990-3/7"
                                          << "-";
        // A year of two digits is turned down instead of having its century guessed.
        QTest::newRow("two-digit year") << date << "90-3-7"
                                        << "-";
        // In a workbook's day count 32939 is 1990-03-07, but as bare text it could be any number,
        // so it is not taken for a date.
        QTest::newRow("serial number") << date << "32939"
                                       << "-";
        QTest::newRow("words after") << date << "1990-03-07 左右"
                                     << "-";
        QTest::newRow("text") << date << "三月七日"
                              << "-";
        QTest::newRow("whole") << number << "42"
                               << "42";
        QTest::newRow("signed") << number << "-3"
                                << "-3";
        QTest::newRow("plus") << number << "+5"
                              << "5";
        // Halves round away from zero: 7.5 becomes 8, and -2.5 below becomes -3, not -2.
        QTest::newRow("fraction rounds") << number << "7.5"
                                         << "8";
        QTest::newRow("negative fraction") << number << "-2.5"
                                           << "-3";
        QTest::newRow("exponent") << number << "1.5E+3"
                                  << "1500";
        // The target is a 32-bit integer with the maximum 2147483647. A mobile number mapped to a
        // number field by mistake is reported, not cut down to other digits.
        QTest::newRow("beyond 32 bits") << number << "13800138000"
                                        << "-";
        QTest::newRow("inf") << number << "inf"
                             << "-";
        QTest::newRow("words") << number << "五"
                               << "-";
        QTest::newRow("1") << yesNo << "1"
                           << "1";
        QTest::newRow("0") << yesNo << "0"
                           << "0";
        // -1 counts as yes, but 2 at the end of the table does not: the accepted words and numbers
        // form a fixed list, and being other than zero is not enough.
        QTest::newRow("-1") << yesNo << "-1"
                            << "1";
        QTest::newRow("是") << yesNo << "是"
                            << "1";
        QTest::newRow("否") << yesNo << "否"
                            << "0";
        QTest::newRow("y") << yesNo << "y"
                           << "1";
        QTest::newRow("N") << yesNo << "N"
                           << "0";
        QTest::newRow("true") << yesNo << "true"
                              << "1";
        QTest::newRow("FALSE") << yesNo << "FALSE"
                               << "0";
        QTest::newRow("tick") << yesNo << "√"
                              << "1";
        QTest::newRow("maybe") << yesNo << "也许"
                               << "-";
        QTest::newRow("2") << yesNo << "2"
                           << "-";
    }

    void convertsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        // Starts as the mark for "cannot be converted" and keeps it when the converter returns an
        // empty optional.
        QString got = QStringLiteral("-");
        if (kind == int(FieldKind::Date)) {
            if (const auto value = ImportDate(cell))
                got = value->toString(Qt::ISODate);
        } else if (kind == int(FieldKind::Number)) {
            if (const auto value = ImportWholeNumber(cell))
                got = QString::number(*value);
        } else if (const auto value = ImportYesNo(cell)) {
            // The optional has to be dereferenced here: tested by itself it is true for every
            // recognised cell, "否" included.
            got = *value ? QStringLiteral("1") : QStringLiteral("0");
        }
        QCOMPARE(got, expected);
    }

    void trimsUtf8Blanks()
    {
        // The bytes E3 80 80 are the full-width blank U+3000 and C2 A0 the no-break space. Both go
        // at the ends, along with tabs and plain blanks, while the blank between a and b stays.
        QCOMPARE(TrimImportedUtf8(QByteArrayView("\xE3\x80\x80 a b\t\xC2\xA0")), QByteArrayView("a b"));
        QCOMPARE(TrimImportedUtf8(QByteArrayView(" \xE3\x80\x80 ")), QByteArrayView(""));
        // The character 张 is E5 BC A0 and so contains a byte of the no-break space. Trimming has
        // to match whole sequences and leave such text alone.
        QCOMPARE(TrimImportedUtf8(QByteArrayView("张三")), QByteArrayView("张三"));
    }

    // Each workbook writer's date, date-time, number and boolean cells arrive
    // in the database's forms; the header row is not imported.
    void workbooks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("openpyxl") << fixture("contacts-openpyxl.xlsx");
        QTest::newRow("xlwt") << fixture("contacts-xlwt.xls");
        // value() instead of an index: a missing conversion would give an empty path, not a crash.
        QTest::newRow("LibreOffice .xlsx") << m_libreOffice.value(0);
        QTest::newRow("LibreOffice .xls") << m_libreOffice.value(1);
    }

    void workbooks()
    {
        QFETCH(QString, path);
        // The new group's ID is not assumed; it is filled into the expected rows through arg().
        const int group = f.group(QStringLiteral("客户"), 0);
        ImportRequest r = request(path, true,
                                  maps({{"姓名", "ClientName"},
                                        {"手机", "MobilePhone"},
                                        {"生日", "Birthday"},
                                        {"登记时间", "CustomFieldDT0"},
                                        {"金额", "CustomFieldInt0"},
                                        {"VIP", "CustomFieldBL0"},
                                        {"备注", "Remark"}}),
                                  group);
        // The workbook has more sheets, among them 空表 and "It's 2024" used further down, so the
        // one to read is named.
        r.sheet = QStringLiteral("客户名单");
        const ImportResult result = RunContactImport(f.db, r);
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        // A date without a value is stored as null, while an empty number or yes/no becomes 0.
        // None of these count as unconverted, as the empty list at the end shows. The date-time
        // cells keep only their date.
        QCOMPARE(stored("GroupID, ClientName, MobilePhone, Birthday, CustomFieldDT0, CustomFieldInt0, "
                        "CustomFieldBL0, Remark"),
                 (QStringList{QStringLiteral("%1|张三|13800138000|1990-01-15|2023-05-06|3|1|").arg(group),
                              QStringLiteral("%1|李四|13912345678|2000-02-29|2023-05-06|0|0|两行\n备注").arg(group),
                              QStringLiteral("%1|王五|15800001111|∅|∅|-3|0|").arg(group),
                              QStringLiteral("%1|赵六||2024-12-31|∅|0|0|").arg(group)}));
        QCOMPARE(result.report.rowsRead, 4);
        QCOMPARE(result.report.imported, 4);
        QCOMPARE(result.report.emptyRows, 0);
        // 赵六 has no mobile number at all. An empty number is not one of the "other" numbers, and
        // it does not stop the contact from being imported.
        QCOMPARE(result.report.otherNumbers, 0);
        QCOMPARE(unconvertedText(result.report), QStringList());
    }

    // Without the header flag the preview and the import both name the
    // columns F1, F2, ...: the header row becomes a contact, and its text in a
    // date column is a value that cannot be converted.
    void workbookWithoutHeader()
    {
        // The last argument says whether there is a header: false forces "no", and std::nullopt
        // further down lets the preview decide, with its decision returned in the header member.
        const ImportPreview preview = PreviewImportSource(fixture("contacts-xlwt.xls"), QString(), false);
        QVERIFY2(preview.ok, qPrintable(preview.error));
        QCOMPARE(preview.columns.value(0).name, QStringLiteral("F1"));
        QCOMPARE(preview.columns.value(0).firstValue, QStringLiteral("姓名"));
        const ImportPreview withHeader = PreviewImportSource(fixture("contacts-xlwt.xls"), QString(), std::nullopt);
        QVERIFY(withHeader.header);
        QCOMPARE(withHeader.columns.value(0).name, QStringLiteral("姓名"));
        QCOMPARE(withHeader.columns.value(0).firstValue, QStringLiteral("张三"));

        // F4 is the fourth column of the sheet. The unmapped columns between are ignored, so
        // positions count in the file and not in the mapping.
        const ImportResult result = RunContactImport(
            f.db, request(fixture("contacts-xlwt.xls"), false, maps({{"F1", "ClientName"}, {"F4", "Birthday"}})));
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        QCOMPARE(
            stored("ClientName, Birthday"),
            (QStringList{QStringLiteral("姓名|∅"), QStringLiteral("张三|1990-01-15"), QStringLiteral("李四|2000-02-29"),
                         QStringLiteral("王五|∅"), QStringLiteral("赵六|2024-12-31")}));
        // The one value is the header cell 生日, now read as data in a date column. The row is still
        // imported, with a null birthday.
        QCOMPARE(unconvertedText(result.report), QStringList{QStringLiteral("Birthday=1")});
        // Header names do not exist when the file is read without a header.
        const ImportResult wrong =
            RunContactImport(f.db, request(fixture("contacts-xlwt.xls"), false, maps({{"姓名", "ClientName"}})));
        QCOMPARE(wrong.outcome, ImportOutcome::Failed);
        QVERIFY2(wrong.error.contains(QStringLiteral("没有名为“姓名”的列")), qPrintable(wrong.error));
        // The failed run added nothing and took nothing away: these are the five contacts of the
        // run before it.
        QCOMPARE(contacts(), 5);
    }

    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("nameColumn");
        // Covers Windows line ends, an empty line that must not become a contact, and a comma
        // inside quotes that must not split the name.
        const QByteArray utf8 = "姓名,手机\r\n张三,13800138000\r\n\r\n\"李,四\",\"13900139000\"\r\n";
        QTest::newRow("UTF-8 with header") << utf8 << true << "姓名";
        // The byte order mark stands right before the first header. If it were kept as part of the
        // name, the column would not be found as 姓名.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << true << "姓名";
        QTest::newRow("GBK with header") << gbk("姓名,手机\n张三,13800138000\n\n\"李,四\",13900139000\n") << true
                                         << "姓名";
        QTest::newRow("GBK without header") << gbk("张三,13800138000\n\"李,四\",13900139000\n") << false << "F1";
    }

    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, header);
        QFETCH(QString, nameColumn);
        const QString path = file(QStringLiteral("people.csv"), bytes);
        const ImportPreview preview = PreviewImportSource(path, QString(), header);
        QVERIFY2(preview.ok, qPrintable(preview.error));
        QVERIFY(preview.isText);
        QCOMPARE(preview.columns.value(0).name, nameColumn);
        QCOMPARE(preview.columns.value(0).firstValue, QStringLiteral("张三"));
        // Taken from the preview, so the import is asked for the very name that the preview
        // offered: 手机 with a header, F2 without.
        const QString numberColumn = preview.columns.value(1).name;
        const ImportResult result = RunContactImport(
            f.db, request(path, header,
                          {{nameColumn, QStringLiteral("ClientName")}, {numberColumn, QStringLiteral("MobilePhone")}}));
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        QCOMPARE(stored("ClientName, MobilePhone"),
                 (QStringList{QStringLiteral("张三|13800138000"), QStringLiteral("李,四|13900139000")}));
    }

    // Every count of the report, and what was stored for each conversion
    // (text as the file has it, blanks and all).
    void report()
    {
        // The expected counts follow from these lines. Six rows stand below the header; the second
        // has text only in "note", which is not mapped, and the last only blanks, so two are empty
        // and four are imported.
        const QString path = file(QStringLiteral("report.csv"),
                                  "name,mobile,birthday,count,member,note\n"
                                  "甲, 13800138000 ,1990/3/7,5,是,\n"
                                  ",,,,,only an unmapped note\n"        // empty in every mapped column
                                  "乙,01012345678,1990-02-30,x,也许,\n" // a PHS number; three bad values
                                  "丙,12345,1985年12月31日,7.6,√,\n"    // a number of neither kind
                                  "丁,,,,,\n"
                                  "   ,\xE3\x80\x80,,,,\n"); // blanks only: empty
        const ImportResult result = RunContactImport(f.db, request(path, true,
                                                                   maps({{"name", "ClientName"},
                                                                         {"mobile", "MobilePhone"},
                                                                         {"birthday", "Birthday"},
                                                                         {"count", "CustomFieldInt3"},
                                                                         {"member", "CustomFieldBL2"}})));
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        // What cannot be converted becomes null for a date and 0 for a number or yes/no, as for 乙,
        // whose contact is kept. For 丙, 7.6 is rounded to 8.
        QCOMPARE(stored("ClientName, MobilePhone, Birthday, CustomFieldInt3, CustomFieldBL2"),
                 (QStringList{QStringLiteral("甲| 13800138000 |1990-03-07|5|1"), QStringLiteral("乙|01012345678|∅|0|0"),
                              QStringLiteral("丙|12345|1985-12-31|8|1"), QStringLiteral("丁||∅|0|0")}));
        const ImportReport &report = result.report;
        QCOMPARE(report.rowsRead, 6);
        QCOMPARE(report.imported, 4);
        QCOMPARE(report.emptyRows, 2);
        // Only 12345 counts. The number of 甲 is recognised in spite of the blanks around it,
        // although it is stored with them, and the missing number of 丁 is not counted.
        QCOMPARE(report.otherNumbers, 1);
        QCOMPARE(unconvertedText(report),
                 (QStringList{QStringLiteral("Birthday=1"), QStringLiteral("CustomFieldInt3=1"),
                              QStringLiteral("CustomFieldBL2=1")}));
        QCOMPARE(report.unconvertedTotal(), 3);
        const QString text = report.text();
        QVERIFY2(text.contains(QStringLiteral("导入的联系人：4")), qPrintable(text));
        // The report for the user names the field by its Chinese caption and says what was stored
        // instead; the line about known numbers is left out because that option was off.
        QVERIFY2(text.contains(QStringLiteral("出生日期：1（存为空）")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("已有手机号码")), qPrintable(text));
    }

    // A line of empty fields (",,", as spreadsheets export the empty rows at
    // the end of a sheet) is a row read and left out as empty, like " , ", in
    // CSV and text files alike; an empty line is no row, and neither is a
    // line of empty fields before the header.
    void emptyFieldLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("empty");
        // Five rows are read: two people, ",,", " , " and ",". The last line, being quite empty,
        // is none, so three of the five are empty rows.
        const QByteArray lines = "张三,13800138000\n,,\n , \n李四,13900139000\n,\n\n";
        QTest::newRow("CSV") << "lines.csv" << lines << false << 5 << 3;
        QTest::newRow("text file") << "lines.txt" << lines << false << 5 << 3;
        QTest::newRow("GBK text file") << "gbk.txt" << gbk("张三,13800138000\n,,\n李四,13900139000\n") << false << 3
                                       << 1;
        // The ",," above the header and the empty line after it are skipped in the search for the
        // header. Below it stand two people and two lines of empty fields: four read, two empty.
        QTest::newRow("before and after the header")
            << "header.csv" << QByteArray(",,\n\nname,mobile\n张三,13800138000\n李四,13900139000\n,,\n,,,\n") << true
            << 4 << 2;
    }

    void emptyFieldLines()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, header);
        QFETCH(int, read);
        QFETCH(int, empty);
        const QString path = file(name, bytes);
        // The header row of the test table has English column names; the files without a header
        // are addressed by position.
        const char *const nameColumn = header ? "name" : "F1";
        const char *const numberColumn = header ? "mobile" : "F2";
        const ImportResult result = RunContactImport(
            f.db, request(path, header, maps({{nameColumn, "ClientName"}, {numberColumn, "MobilePhone"}})));
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        QCOMPARE(result.report.rowsRead, read);
        QCOMPARE(result.report.emptyRows, empty);
        // Two in every case, because rows read less empty rows must leave the two people: 5 - 3, 3
        // - 1 and 4 - 2.
        QCOMPARE(result.report.imported, 2);
        QCOMPARE(stored("ClientName, MobilePhone"),
                 (QStringList{QStringLiteral("张三|13800138000"), QStringLiteral("李四|13900139000")}));
    }

    // Numbers already in the book, or earlier in the file, are left out and
    // counted when asked; rows without a number are never left out for it.
    void skipKnownNumbers_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("known");
        QTest::newRow("off") << false << L({"旧", "甲", "乙", "丙", "丁", "戊"}) << 0;
        // 乙 repeats a number from the book and 丁 one from earlier in the file. 丙 and 戊 both have
        // an empty number, which must not make the second a duplicate of the first.
        QTest::newRow("on") << true << L({"旧", "甲", "丙", "戊"}) << 2;
    }

    void skipKnownNumbers()
    {
        QFETCH(bool, skip);
        QFETCH(QStringList, names);
        QFETCH(int, known);
        // The stored number has a blank in front, and the number of 丁 in the file has one too.
        // Both duplicates are found only if blanks are ignored in the comparison.
        f.db.execute(
            QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone) VALUES ('旧', ' 13800138000')"));
        const QString path = file(QStringLiteral("known.csv"), "甲,13900139000\n"
                                                               "乙,13800138000\n" // in the book
                                                               "丙,\n"
                                                               "丁, 13900139000\n" // earlier in the file
                                                               "戊,\n");
        ImportRequest r = request(path, false, maps({{"F1", "ClientName"}, {"F2", "MobilePhone"}}));
        r.skipKnownNumbers = skip;
        const ImportResult result = RunContactImport(f.db, r);
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        QCOMPARE(stored("ClientName"), names);
        QCOMPARE(result.report.knownNumbers, known);
        // One less than the names, since 旧 was in the table before the import.
        QCOMPARE(result.report.imported, names.size() - 1);
        // The line belongs in the report only when the option is on. With it off, even a count of
        // 0 must not be mentioned.
        QCOMPARE(result.report.text().contains(QStringLiteral("未导入的已有手机号码：%1").arg(known)), skip);
    }

    // A cancel in the middle of a large file leaves the table, the temp
    // schema and the connection's functions as they were; a full run reports
    // progress that rises to 1.
    void cancelLeavesNothingBehind()
    {
        // Large enough that progress is reported well before the end; a small file could be
        // finished before the callback had a chance to cancel.
        QByteArray bytes;
        for (int i = 0; i < 300000; ++i)
            bytes +=
                "联系人" + QByteArray::number(i) + ",1380013" + QByteArray::number(1000 + i % 9000) + ",1990-01-01\n";
        const QString path = file(QStringLiteral("big.csv"), bytes);
        f.client(0, QStringLiteral("原有"));
        const QList<ImportMapping> mappings = maps({{"F1", "ClientName"}, {"F2", "MobilePhone"}, {"F3", "Birthday"}});

        qint64 rowsAtCancel = 0;
        // Returning false from the progress callback cancels the import. The row count it was
        // given is kept, to prove below that the cancel fell inside the file.
        const ImportResult cancelled = RunContactImport(f.db, request(path, false, mappings), [&](double, qint64 rows) {
            rowsAtCancel = rows;
            return false;
        });
        QCOMPARE(cancelled.outcome, ImportOutcome::Cancelled);
        QVERIFY(rowsAtCancel > 0 && rowsAtCancel < 300000);
        // Only the contact from before the import is left, so the rows already read at the cancel
        // were not kept.
        QCOMPARE(stored("ClientName"), QStringList{QStringLiteral("原有")});
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'sheet%'")), 0);
        // SQLite refuses a statement that calls an unknown function, so a failing call proves that
        // the import has removed its own function from the connection.
        QVERIFY(!f.db.tryExec(QStringLiteral("SELECT moyun_import_row('x')")));
        QVERIFY(!f.db.inTransaction());

        // Also while the numbers of a large book are read for the skip option.
        f.db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
                           "INSERT INTO MYN_ClientInfo (ClientName, MobilePhone) SELECT 'b', 13000000000 + i FROM n"));
        // The same file again, this time with half a million numbers already in the book, so that
        // the progress callback is called while those are being collected. The 0 rows read below
        // show that the cancel came before the first row of the file.
        ImportRequest skipping = request(path, false, mappings);
        skipping.skipKnownNumbers = true;
        const ImportResult whileReading = RunContactImport(f.db, skipping, [](double, qint64) { return false; });
        QCOMPARE(whileReading.outcome, ImportOutcome::Cancelled);
        QCOMPARE(whileReading.report.rowsRead, 0);
        // Clears the filler contacts, so that the last count can be exact: 300000 imported and the
        // one from the start.
        f.db.exec(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE ClientName = 'b'"));

        QList<double> fractions;
        // The skip option is off here. The file's numbers repeat after 9000 rows, so with the
        // option on far fewer than 300000 would be imported.
        const ImportResult done = RunContactImport(f.db, request(path, false, mappings), [&](double fraction, qint64) {
            fractions << fraction;
            return true;
        });
        QVERIFY2(done.outcome == ImportOutcome::Done, qPrintable(done.error));
        QCOMPARE(done.report.imported, 300000);
        QCOMPARE(contacts(), 300001);
        // At least two reports are needed for the order to mean anything: the first must come
        // before the end, and the last must be the full 1.0, on which a progress bar can rely.
        QVERIFY(fractions.size() >= 2);
        QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
        QVERIFY(fractions.first() < 1.0);
        QCOMPARE(fractions.last(), 1.0);
    }

    // Bad files and bad requests end with the window's message or the
    // reader's error, and the contact table unchanged.
    void badInput_data()
    {
        QTest::addColumn<QString>("kind"); // which file
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<ImportMapping>>("mappings");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // the refusal's message, or a part of the error
        const QList<ImportMapping> name = maps({{"姓名", "ClientName"}});
        // Refused means that the request itself is wrong and gives a reason with a fixed message;
        // Failed means that reading went wrong and gives an error text. The test compares the
        // first exactly and searches the second for a part.
        const int refused = int(ImportOutcome::Refused), failed = int(ImportOutcome::Failed);
        QTest::newRow("renamed") << "renamed"
                                 << "" << name << 0 << failed << "改了扩展名";
        QTest::newRow("truncated") << "truncated"
                                   << "" << name << 0 << failed << "contacts.xlsx";
        QTest::newRow("encrypted") << "encrypted"
                                   << "" << name << 0 << failed << "工作表目录无法读取";
        QTest::newRow("empty file") << "empty"
                                    << "" << name << 0 << failed << "是空文件";
        // The sheet exists but has no header row, so the complaint is about the missing column and
        // not about the sheet, as it is in the next row.
        QTest::newRow("sheet without rows") << "xlsx"
                                            << "空表" << name << 0 << failed << "没有名为“姓名”的列";
        QTest::newRow("no such sheet") << "xlsx"
                                       << "别的表" << name << 0 << failed << "别的表";
        // The damage sits behind 100000 good lines, so many rows have been read when it is found.
        // The table must still come out unchanged.
        QTest::newRow("damaged half-way") << "damaged"
                                          << "" << maps({{"F1", "ClientName"}}) << 0 << failed << "第 100001 行";
        // Field names are compared without regard to case, so "clientname" is already taken by the
        // first mapping.
        QTest::newRow("same field twice") << "xlsx"
                                          << "" << maps({{"姓名", "ClientName"}, {"备注", "clientname"}}) << 0
                                          << refused << "您所选的数据库字段已经与EXCEL中其它字段对应！";
        QTest::newRow("no group") << "xlsx"
                                  << "" << name << -1 << refused << "请选择分组！";
        QTest::newRow("no such group") << "xlsx"
                                       << "" << name << 99 << refused << "请选择分组！";
        QTest::newRow("nothing ticked") << "xlsx"
                                        << "" << QList<ImportMapping>() << 0 << refused
                                        << "请选择Excel所对应的系统内名称！";
        // A ticked column with an empty field gets a different message from no ticked column at
        // all.
        QTest::newRow("ticked, not mapped")
            << "xlsx"
            << "" << maps({{"姓名", "ClientName"}, {"手机", ""}}) << 0 << refused << "请正确选择对应数据库字段！";
        // GroupID is a real column of the table, but the group comes from the request and cannot
        // be mapped from a file.
        QTest::newRow("not a target") << "xlsx"
                                      << "" << maps({{"姓名", "GroupID"}}) << 0 << refused
                                      << "请正确选择对应数据库字段！";
        // A field must be one of the known targets. Other text is turned down by that check and
        // does not become part of a statement.
        QTest::newRow("SQL as a field") << "xlsx"
                                        << "" << maps({{"姓名", "ClientName) SELECT 1 --"}}) << 0 << refused
                                        << "请正确选择对应数据库字段！";
    }

    void badInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sheet);
        QFETCH(QList<ImportMapping>, mappings);
        QFETCH(int, group);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFile original(fixture("contacts-openpyxl.xlsx"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes of a good workbook are the raw material for two bad files: "renamed" stores
        // them whole under the wrong extension, and "truncated" keeps the first half. A ZIP
        // archive has its directory at the end, so that half has lost it.
        const QByteArray xlsx = original.readAll();
        QString path;
        // For "damaged" the last line is built with its length of 10 given: six bytes for 李四,
        // three control bytes and the line end. Without the length, the text would stop at the
        // zero byte.
        if (kind == QLatin1String("xlsx"))
            path = fixture("contacts-openpyxl.xlsx");
        else if (kind == QLatin1String("renamed"))
            path = file(QStringLiteral("renamed.xls"), xlsx);
        else if (kind == QLatin1String("truncated"))
            path = file(QStringLiteral("contacts.xlsx"), xlsx.left(xlsx.size() / 2));
        else if (kind == QLatin1String("encrypted"))
            path = fixture("hostile-encrypted.xls");
        else if (kind == QLatin1String("empty"))
            path = file(QStringLiteral("empty.csv"), QByteArray());
        else if (kind == QLatin1String("damaged"))
            path = file(QStringLiteral("damaged.csv"),
                        QByteArray("张三\n").repeated(100000) + QByteArray("李四\0\1\2\n", 10));
        f.client(0, QStringLiteral("原有"));
        ImportRequest r = request(path, true, mappings, group);
        // The damaged file has no header line and is mapped by F1; the other kinds are read with a
        // header.
        r.header = kind != QLatin1String("damaged");
        r.sheet = sheet;
        const ImportResult result = RunContactImport(f.db, r);
        QCOMPARE(int(result.outcome), outcome);
        if (outcome == int(ImportOutcome::Refused))
            QCOMPARE(ImportRefusalMessage(result.refusal), message);
        else
            QVERIFY2(result.error.contains(message), qPrintable(result.error));
        // Holds for every row of the table: neither a refusal nor a failure adds a contact or
        // touches the one already there.
        QCOMPARE(stored("ClientName"), QStringList{QStringLiteral("原有")});
    }

    // Names of columns, worksheets and files are data: brackets, quotes and
    // dots in them change nothing in the statement.
    void awkwardNamesStayData()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a'b]c"));
        // Quotes inside a quoted CSV field are doubled, so the four headers are a]b, "q", x.y and
        // c"); DROP TABLE MYN_GroupInfo; --. The mappings below use these plain forms.
        const QString path = file(QStringLiteral("a'b]c/we\"ird].x.csv"),
                                  "\"a]b\",\"\"\"q\"\"\",x.y,\"c\"\"); DROP TABLE MYN_GroupInfo; --\"\n"
                                  "1,2,3,4\n");
        QVERIFY(path.startsWith(folder));
        const ImportResult result = RunContactImport(
            f.db, request(path, true,
                          {{QStringLiteral("a]b"), QStringLiteral("ClientName")},
                           {QStringLiteral("\"q\""), QStringLiteral("Remark")},
                           {QStringLiteral("x.y"), QStringLiteral("TelPhone")},
                           {QStringLiteral("c\"); DROP TABLE MYN_GroupInfo; --"), QStringLiteral("ClientQQ")}}));
        QVERIFY2(result.outcome == ImportOutcome::Done, qPrintable(result.error));
        // The values 1 to 4 show that each awkward name led to its own column, with none mixed up
        // or cut at a dot or bracket.
        QCOMPARE(stored("ClientName, Remark, TelPhone, ClientQQ"), QStringList{QStringLiteral("1|2|3|4")});
        QVERIFY(f.db.tableExists(QStringLiteral("MYN_GroupInfo")));

        // The same for a worksheet: the apostrophe in its name would end an SQL text if the name
        // were pasted in unquoted.
        ImportRequest sheet = request(fixture("contacts-openpyxl.xlsx"), true, maps({{"号码", "MobilePhone"}}));
        sheet.sheet = QStringLiteral("It's 2024");
        const ImportResult other = RunContactImport(f.db, sheet);
        QVERIFY2(other.outcome == ImportOutcome::Done, qPrintable(other.error));
        // The contact of the first import is still in the table. Rows come in the order of their
        // IDs, so the newly imported number is the last.
        QCOMPARE(stored("MobilePhone").last(), QStringLiteral("13700137000"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestContactImport)
#include "TestContactImport.moc"
