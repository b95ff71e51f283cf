// The spreadsheet-driven send's core on real workbooks (written by
// libxlsxwriter, and saved as .xls by LibreOffice) and a copy of the shipped
// database; the sends go to the gateway simulator over TCP.

#include "sending/SendingFixture.h"
#include "sheets/SheetTestSupport.h"
#include "templates/SheetSmsFixtures.h"

#include "sending/NumberImport.h"
#include "templates/SheetSms.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

bool WriteManyRows(const QString &path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < 2; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        // Every tenth row has no number.
        if (r % 10 != 0)
            worksheet_write_number(sheet, lxw_row_t(r), 0, 13800000000.0 + r, nullptr);
        const QByteArray text = QStringLiteral("第%1").arg(r).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(r), 1, text.constData(), nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

SheetSmsSource Source(const QString &path, bool withTime = true)
{
    SheetSmsSource source;
    source.path = path;
    source.numberColumn = QStringLiteral("手机号");
    source.textColumn = QStringLiteral("短信内容");
    if (withTime)
        source.timeColumn = QStringLiteral("发送时间");
    return source;
}

QList<QStringList> Cells(const std::vector<SheetSmsRow> &rows)
{
    QList<QStringList> cells;
    for (const SheetSmsRow &row : rows)
        cells.append({row.number, row.text, row.timeText});
    return cells;
}

} // namespace

class TestSheetSms : public QObject
{
    Q_OBJECT

    SendingFixture f;
    QTemporaryDir m_dir;
    QString m_xlsx; // the message sheet as written
    QString m_xls;  // the same, saved by LibreOffice

    const std::vector<SheetLine> m_lines = {
        {"13800000001", "  您好，明天开会。 ", ""},
        {"02012345678", "小灵通的话", "2027-02-03 08:30:00"},
        {"", "没有号码的一行", ""},
        {"8613800000002", "以8开头", ""},
        {"13800000003", "定时", "@2027-03-04 09:15:00"},
        {"13800000004", "时间写错", "下周一"},
    };

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        QVERIFY(m_dir.isValid());
        m_xlsx = m_dir.filePath(QStringLiteral("短信.xlsx"));
        QVERIFY(WriteMessageSheet(m_xlsx, m_lines));
        QString error;
        const QStringList converted = ConvertWithLibreOffice({m_xlsx}, QStringLiteral("xls:MS Excel 97"),
                                                             m_dir.filePath(QStringLiteral("lo")), &error);
        QVERIFY2(converted.size() == 1, qPrintable(error));
        m_xls = converted.constFirst();
    }
    void init() { f.reset(); }

    // The rows of both formats: trimmed cells, number cells as their
    // digits, date cells as "yyyy-mm-dd hh:mm:ss", the row without a number
    // left out and counted.
    void readsTheMappedColumns_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls by LibreOffice") << true;
    }
    void readsTheMappedColumns()
    {
        QFETCH(bool, xls);
        SheetSmsRows read;
        QString error;
        QVERIFY2(ReadSheetSmsRows(Source(xls ? m_xls : m_xlsx), kSheetSmsMaxRows, read, &error), qPrintable(error));
        QCOMPARE(Cells(read.rows), R({{"13800000001", "您好，明天开会。", ""},
                                      {"02012345678", "小灵通的话", "2027-02-03 08:30:00"},
                                      {"8613800000002", "以8开头", ""},
                                      {"13800000003", "定时", "2027-03-04 09:15:00"},
                                      {"13800000004", "时间写错", "下周一"}}));
        QCOMPARE(read.emptyNumbers, 1);
        QVERIFY(!read.cut);
    }

    // Without the header row the first row is data and the columns are F1, F2, ...
    void withoutHeaderColumnsArePositional()
    {
        SheetSmsSource source;
        source.path = m_xlsx;
        source.header = false;
        source.numberColumn = QStringLiteral("F1");
        source.textColumn = QStringLiteral("F2");
        SheetSmsRows read;
        QString error;
        QVERIFY2(ReadSheetSmsRows(source, 2, read, &error), qPrintable(error));
        QCOMPARE(Cells(read.rows), R({{"手机号", "短信内容", ""}, {"13800000001", "您好，明天开会。", ""}}));
        QVERIFY(read.cut);
    }

    void aMissingColumnIsNamed()
    {
        SheetSmsSource source = Source(m_xlsx);
        source.textColumn = QStringLiteral("内容");
        SheetSmsRows read;
        QString error;
        QVERIFY(!ReadSheetSmsRows(source, 0, read, &error));
        QVERIFY2(error.contains(QStringLiteral("“内容”")) && error.contains(QStringLiteral("短信内容")),
                 qPrintable(error));
        source = Source(m_dir.filePath(QStringLiteral("无此文件.xlsx")));
        QVERIFY(!ReadSheetSmsRows(source, 0, read, &error));
        QVERIFY(!error.isEmpty());
    }

    // 600 rows load 500; the rows without a number among them are left out
    // after that cut, so fewer remain.
    void theCutComesBeforeEmptyNumbersAreLeftOut()
    {
        const QString path = m_dir.filePath(QStringLiteral("600.xlsx"));
        QVERIFY(WriteManyRows(path, 600));
        SheetSmsRows read;
        QString error;
        int reports = 0;
        QVERIFY2(ReadSheetSmsRows(Source(path, false), kSheetSmsMaxRows, read, &error,
                                  [&reports](double) {
                                      ++reports;
                                      return true;
                                  }),
                 qPrintable(error));
        QCOMPARE(int(read.rows.size()), 450);
        QCOMPARE(read.emptyNumbers, 50);
        QVERIFY(read.cut);
        QCOMPARE(read.rows.back().text, QStringLiteral("第499"));
        QVERIFY(reports > 1);
        QVERIFY(!ReadSheetSmsRows(Source(path, false), 0, read, &error, [](double) { return false; }));
        QVERIFY(error.isEmpty()); // cancelled
    }

    // The loader's number mode: one column into the two lists, with the
    // filters of the number file import (a PHS number keeps its 0, a number
    // of neither kind is counted, repeats are dropped).
    void numberModeFillsBothLists_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls by LibreOffice") << true;
    }
    void numberModeFillsBothLists()
    {
        QFETCH(bool, xls);
        const NumberImportResult numbers =
            ImportSheetNumbers(f.db, xls ? m_xls : m_xlsx, QString(), true, QStringLiteral("手机号"));
        QVERIFY2(numbers.ok, qPrintable(numbers.error));
        QCOMPARE(numbers.mobiles, L({"13800000001", "13800000003", "13800000004"}));
        QCOMPARE(numbers.phones, L({"02012345678"}));
        QCOMPARE(numbers.notNumbers, 1);

        const QString many = m_dir.filePath(QStringLiteral("repeats.xlsx"));
        QVERIFY(WriteMessageSheet(many, {{"13800000001", "a", ""}, {"13800000001", "b", ""}, {"", "c", ""}}));
        const NumberImportResult repeats = ImportSheetNumbers(f.db, many, QString(), false, QStringLiteral("F1"));
        QVERIFY2(repeats.ok, qPrintable(repeats.error));
        QCOMPARE(repeats.mobiles, L({"13800000001"}));
        QCOMPARE(repeats.repeated, 1);
        QCOMPARE(repeats.notNumbers, 1); // the header read as data

        const NumberImportResult missing = ImportSheetNumbers(f.db, m_xlsx, QString(), true, QStringLiteral("号码"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.contains(QStringLiteral("号码")));
    }

    void pagesOfARow_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("mobilePageChars");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("preview");
        const QString seventy = QString(70, QLatin1Char('a'));
        QTest::newRow("mobile, split") << "13800000001" << 60 << seventy
                                       << QStringList{seventy.left(60), seventy.mid(60)}
                                       << QStringList{seventy.left(60), seventy.mid(60)};
        QTest::newRow("mobile, no page length")
            << "13800000001" << 0 << seventy << QStringList{seventy} << QStringList{seventy};
        QTest::newRow("PHS at 58") << "02012345678" << 60 << seventy << QStringList{seventy.left(58), seventy.mid(58)}
                                   << QStringList{seventy.left(58), seventy.mid(58)};
        QTest::newRow("other: no pages, preview as PHS")
            << "8613800000002" << 60 << seventy << QStringList{} << QStringList{seventy.left(58), seventy.mid(58)};
        QTest::newRow("empty text") << "13800000001" << 60 << QString() << QStringList{} << QStringList{};
    }
    void pagesOfARow()
    {
        QFETCH(QString, number);
        QFETCH(int, mobilePageChars);
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, preview);
        QCOMPARE(SheetRowPages(number, text, mobilePageChars), pages);
        QCOMPARE(SheetPreviewPages(number, text, mobilePageChars), preview);
    }

    void rowTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at"); // empty: now
        QTest::newRow("as the boxes write it") << "2027-02-03 08:30:00"
                                               << "2027-02-03 08:30:00";
        QTest::newRow("slashes, no seconds") << "2027/2/3 8:30"
                                             << "2027-02-03 08:30:00";
        QTest::newRow("no date") << "下周一"
                                 << "";
        QTest::newRow("no such day") << "2027-02-30 08:30:00"
                                     << "";
    }
    void rowTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, at);
        const QDateTime now(QDate(2026, 12, 31), QTime(10, 0));
        const QDateTime expected =
            at.isEmpty() ? now : QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(SheetRowTime(text, now), expected);
    }

    // Drafts need no login: every row with its whole text and its time text
    // exactly as read; no send time when there is none.
    void savesEveryRowAsADraft()
    {
        SheetSmsRows read;
        QString error;
        QVERIFY(ReadSheetSmsRows(Source(m_xlsx), kSheetSmsMaxRows, read, &error));
        const SheetDraftsResult saved = SaveSheetDrafts(f.db, read.rows);
        QCOMPARE(saved.saved, 5);
        QCOMPARE(saved.failed, 0);
        QCOMPARE(f.column(Box::Draft, QStringLiteral("MobilePhone")),
                 L({"13800000001", "02012345678", "8613800000002", "13800000003", "13800000004"}));
        QCOMPARE(f.column(Box::Draft, QStringLiteral("SmsContent")).at(0), QStringLiteral("您好，明天开会。"));
        const QStringList times = f.column(Box::Draft, QStringLiteral("SendTime"));
        QCOMPARE(times.at(1), QStringLiteral("2027-02-03 08:30:00"));
        QCOMPARE(times.at(4), QStringLiteral("下周一"));
        QVERIFY(!times.at(0).isEmpty()); // the column's default, the time of saving
        QVERIFY(f.submits().isEmpty());
    }

    // A row the database refuses is counted; the others are saved.
    void aRefusedDraftRowLeavesTheOthers()
    {
        f.db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_draft BEFORE INSERT ON MYN_DraftBox "
                                 "WHEN NEW.MobilePhone = '13800000003' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const std::vector<SheetSmsRow> rows = {{QStringLiteral("13800000001"), QStringLiteral("一"), QString()},
                                               {QStringLiteral("13800000003"), QStringLiteral("二"), QString()},
                                               {QStringLiteral("13800000004"), QStringLiteral("三"), QString()}};
        const SheetDraftsResult saved = SaveSheetDrafts(f.db, rows);
        f.db.exec(QStringLiteral("DROP TRIGGER refuse_draft"));
        QCOMPARE(saved.saved, 2);
        QCOMPARE(saved.failed, 1);
        QVERIFY(saved.error.contains(QStringLiteral("refused")));
        QCOMPARE(f.column(Box::Draft, QStringLiteral("SmsContent")), L({"一", "三"}));
    }
};

QTEST_GUILESS_MAIN(TestSheetSms)
#include "TestSheetSms.moc"
