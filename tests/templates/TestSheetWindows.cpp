// The worksheet loader in both modes, the send window's "号码导入" →
// "Excel导入" and the window "Excel导入短信", on workbooks written by
// libxlsxwriter, with the shared dialogs scripted and the simulator over TCP.

#include "GatewaySimulator.h"
#include "contacts_ui/ContactsUiFixture.h"
#include "templates/SheetSmsFixtures.h"

#include "app/Session.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "gateway/BCS_API.h"
#include "sending/Mailboxes.h"
#include "sending/ui/SendingUi.h"
#include "sending/ui/SmsPreview.h"
#include "templates/ui/ExcelSms.h"

#include "sending/RecipientList.h"
#include "sending/ui/RecipientListModel.h"
#include "sending/ui/SendSms.h"
#include "templates/ui/ExcelInsert.h"
#include "templates/ui/TemplatesUi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

QStringList Cells(const std::vector<SheetSmsRow> &rows)
{
    QStringList cells;
    for (const SheetSmsRow &row : rows)
        cells << row.number + QLatin1Char('|') + row.text + QLatin1Char('|') + row.timeText;
    return cells;
}

} // namespace

class TestSheetWindows : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;
    GatewaySimulator m_sim;
    QTemporaryDir m_dir;
    QString m_sheet;

    // Ticks column row `row` and maps it to field entry `field` as the user
    // does: the press shows the box, leaving it stores the choice.
    static void map(TfrmExcelInsert &loader, int row, int field)
    {
        auto *list = loader.findChild<QTableWidget *>(QStringLiteral("lvExcel"));
        auto *box = loader.findChild<QComboBox *>(QStringLiteral("cbbField"));
        list->item(row, 0)->setCheckState(Qt::Checked); // handled as a press on the row
        QVERIFY(box->isVisibleTo(&loader));
        box->setCurrentIndex(field);
        loader.cbbFieldExit();
    }
    static QString mapped(TfrmExcelInsert &loader, int row)
    {
        return loader.findChild<QTableWidget *>(QStringLiteral("lvExcel"))->item(row, 3)->text();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start());
        QVERIFY(f.setUp());
        TBCS_API &api = *f.dm->BCS_API();
        api.Host = GatewaySimulator::host();
        api.Port = m_sim.port();
        api.ReadTimeoutMs = 3000;
        QVERIFY(m_dir.isValid());
        m_sheet = m_dir.filePath(QStringLiteral("短信.xlsx"));
        QVERIFY(WriteMessageSheet(
            m_sheet,
            {{"13800000001", " 您好 ", "2027-02-03 08:30:00"}, {"", "没有号码", ""}, {"13800000002", "再见", ""}}));
        InstallPhraseLibraryAccess();
    }
    void cleanupTestCase() { f.tearDown(); }
    void init()
    {
        f.reset();
        for (int i = 0; i < kBoxCount; ++i)
            f.db().exec(QStringLiteral("DELETE FROM ") + boxInfo(Box(i)).table);
        f.db().exec(QStringLiteral("DELETE FROM MYN_ViceTableRecord; DELETE FROM MYN_PageState"));
        SimAccount alice;
        alice.name = QStringLiteral("alice");
        alice.password = QStringLiteral("secret");
        alice.balancePoints = 100000000;
        m_sim.addAccount(alice);
        m_sim.clearJournal();
        Session::LoginName = alice.name;
        Session::LoginPassword = alice.password;
        Session::IsOnline = true;
        Session::BalancePoints = 10000000;
        Session::MobilePageChars = 70;
    }
    qint64 rows(Box box) { return BoxRowCount(f.db(), box); }
    int submits()
    {
        int count = 0;
        for (const SimJournalEntry &entry : m_sim.journal())
            count += entry.command.startsWith(QLatin1String("Send")) ? 1 : 0;
        return count;
    }
    SheetSmsRows loaded()
    {
        SheetSmsSource source;
        source.path = m_sheet;
        source.numberColumn = QStringLiteral("手机号");
        source.textColumn = QStringLiteral("短信内容");
        source.timeColumn = QStringLiteral("发送时间");
        SheetSmsRows read;
        QString error;
        if (!ReadSheetSmsRows(source, kSheetSmsMaxRows, read, &error))
            qWarning() << error;
        return read;
    }

    // The refusal's message box taking the front does not leave the box (on
    // a shown loader): the refusal is said once, and the box stays.
    void aRefusalIsSaidOnce()
    {
        TfrmExcelInsert loader(TfrmExcelInsert::MessageRows);
        loader.show();
        loader.openWorkbook(m_sheet);
        map(loader, 0, 0);
        map(loader, 1, 0); // 手机号 again
        auto *box = loader.findChild<QComboBox *>(QStringLiteral("cbbField"));
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(box, &away);
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("您所选的数据库字段已经与EXCEL中其它字段对应！")});
        QVERIFY(box->isVisible());
        QCOMPARE(mapped(loader, 1), QString());
    }

    // Message rows: a field mapped twice is refused, the rows come in the
    // fields' order whatever the worksheet's, the row without a number is
    // left out and said.
    void loadsMessageRows()
    {
        TfrmExcelInsert loader(TfrmExcelInsert::MessageRows);
        loader.openWorkbook(m_sheet);
        map(loader, 2, 2); // 发送时间 first
        map(loader, 0, 0);
        map(loader, 1, 0); // 手机号 again
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("您所选的数据库字段已经与EXCEL中其它字段对应！")});
        QCOMPARE(mapped(loader, 1), QString());
        DialogScript::clearShown();
        // A ticked column without a field, then no 短信内容 at all.
        loader.btnImportClick();
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 (QStringList{QStringLiteral("请正确选择对应数据库字段！"), QStringLiteral("请选择导入数据！")}));
        DialogScript::clearShown();
        loader.findChild<QTableWidget *>(QStringLiteral("lvExcel"))->item(1, 0)->setCheckState(Qt::Unchecked);
        loader.btnImportClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), (QStringList{QStringLiteral("请为“手机号”和“短信内容”各选择一列！"),
                                                                 QStringLiteral("请选择导入数据！")}));
        QCOMPARE(loader.result(), 0);
        DialogScript::clearShown();

        map(loader, 1, 1);
        QCOMPARE(mapped(loader, 1), QStringLiteral("短信内容"));
        loader.btnImportClick();
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("Excel数据导入完成！\n\n1 行没有手机号，未导入。")});
        QCOMPARE(loader.result(), int(QDialog::Accepted));
        QCOMPARE(Cells(loader.rows().rows), (QStringList{QStringLiteral("13800000001|您好|2027-02-03 08:30:00"),
                                                         QStringLiteral("13800000002|再见|")}));
        QCOMPARE(mapped(loader, 0), QString()); // the mapping is cleared
    }

    // Without the header row the columns are F1, F2, ... and the first row is data.
    void withoutHeaderTheFirstRowIsData()
    {
        TfrmExcelInsert loader(TfrmExcelInsert::MessageRows);
        loader.findChild<QCheckBox *>(QStringLiteral("chkIsTitle"))->setChecked(false);
        loader.openWorkbook(m_sheet);
        auto *list = loader.findChild<QTableWidget *>(QStringLiteral("lvExcel"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("F1"));
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("手机号"));
        map(loader, 0, 0);
        map(loader, 1, 1);
        loader.btnImportClick();
        QCOMPARE(loader.rows().rows.front().number, QStringLiteral("手机号"));
        QCOMPARE(int(loader.rows().rows.size()), 3);
    }

    void refusesWhatIsNoWorkbook()
    {
        const QString text = m_dir.filePath(QStringLiteral("numbers.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("13800000001\n");
        file.close();
        TfrmExcelInsert loader(TfrmExcelInsert::Numbers);
        loader.openWorkbook(text);
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("请打开Excel文件（*.xls 或 *.xlsx）。")});
        QVERIFY(!loader.findChild<QWidget *>(QStringLiteral("btnImport"))->isEnabled());
    }

    // "导入" fills the list through the loader; a row click shows its text.
    void excelSmsLoadsAndShowsRows()
    {
        TfrmExcelSms window;
        auto *label = window.findChild<QLabel *>(QStringLiteral("lblDisplay"));
        QCOMPARE(label->text(), QStringLiteral("Excel短信最多为500条，当前导入0条！"));
        QTimer::singleShot(0, [this] {
            auto *loader = qobject_cast<TfrmExcelInsert *>(QApplication::activeModalWidget());
            QVERIFY(loader);
            loader->openWorkbook(m_sheet);
            map(*loader, 0, 0);
            map(*loader, 1, 1);
            loader->btnImportClick();
        });
        window.btnInsertExcelSmsClick();
        QCOMPARE(label->text(), QStringLiteral("Excel短信最多为500条，当前导入2条！"));
        auto *list = window.findChild<QTableWidget *>(QStringLiteral("lvExcelSms"));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("1"));
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("13800000002"));
        window.lvExcelSmsClick(1);
        QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("mmoSmsCon"))->toPlainText(),
                 QStringLiteral("再见"));
    }

    // The preview shows each row's pages with its own time; confirmed, the
    // rows are sent, the summary shown, the window closed with OK.
    void excelSmsPreviewsAndSends()
    {
        TfrmExcelSms window;
        window.setRows(loaded());
        QTimer::singleShot(0, [] {
            auto *preview = qobject_cast<TfrmSmsPreview *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            QCOMPARE(preview->rowCount(), 2);
            QCOMPARE(preview->pageText(0), QStringLiteral("您好"));
            preview->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
        });
        window.btnSmsPreviewClick();
        QCOMPARE(submits(), 2);
        QCOMPARE(rows(Box::Sent), 2);
        QCOMPARE(rows(Box::Out), 0);
        QVERIFY2(ContactsUiFixture::messageTexts().constLast().startsWith(
                     QStringLiteral("本次共发送短信 2 条，成功 2 条，失败 0 条。")),
                 qPrintable(ContactsUiFixture::messageTexts().join(QLatin1Char('\n'))));
        QVERIFY(ContactsUiFixture::messageTexts().constLast().contains(QStringLiteral("1 行没有号码")));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // The progress dialog's 取消 cancels the send: the summary says so, the
    // window stays open with its rows; the page the cancel cut off stays in
    // the outbox (result unknown), the row never reached leaves it.
    void excelSmsSendCanBeCancelled()
    {
        SimFaults slow;
        slow.answerDelayMs = 2000;
        m_sim.setFaults(slow);
        TfrmExcelSms window;
        window.setRows(loaded());
        QTimer::singleShot(150, [] { SharedProgress().cancel(); });
        window.btnSendExcelSmsClick();
        m_sim.setFaults({});
        QVERIFY2(ContactsUiFixture::messageTexts().constLast().startsWith(QStringLiteral("发送已取消。")),
                 qPrintable(ContactsUiFixture::messageTexts().join(QLatin1Char('\n'))));
        QVERIFY(window.result() != int(QDialog::Accepted));
        QCOMPARE(int(window.rows().size()), 2);
        QCOMPARE(submits(), 1);
        QCOMPARE(rows(Box::Sent), 0);
        QCOMPARE(rows(Box::Out), 1);
        QCOMPARE(rows(Box::Failed), 0);
    }

    // Drafts need no login: all rows, the window closed with OK.
    void excelSmsSavesDrafts()
    {
        Session::IsOnline = false;
        TfrmExcelSms window;
        window.setRows(loaded());
        window.btnSaveToDraftBoxClick();
        QCOMPARE(rows(Box::Draft), 2);
        QCOMPARE(submits(), 0);
        QCOMPARE(ContactsUiFixture::messageTexts().constLast(), QStringLiteral("已保存 2 条短信到草稿箱。"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // The toolbar's "Excel短信" and the menu's "Excel导入短信" open the window.
    void mainWindowCommandsOpenIt()
    {
        TFrmMain main;
        CreatePersonalSmsPart(main);
        for (const char *command : {"btnExcelSms", "Excel1"}) {
            auto *action = main.findChild<QAction *>(QString::fromLatin1(command));
            QVERIFY(action && action->isEnabled());
            bool opened = false;
            QTimer::singleShot(0, [&opened] {
                auto *window = qobject_cast<TfrmExcelSms *>(QApplication::activeModalWidget());
                opened = window != nullptr;
                if (window)
                    window->reject();
            });
            action->trigger();
            QVERIFY2(opened, command);
        }
    }

    // The send window's entry: the worksheet's mobile numbers replace the
    // mobile list; the PHS list, for which the sheet has none, keeps its
    // entries; then every entry of both is ticked.
    void sendWindowTakesTheNumbersOfAColumn()
    {
        TfrmSendSms send;
        send.tels().assign({QStringLiteral("13900000000")}, false);
        send.phones().assign({QStringLiteral("075512345678")}, false);
        auto *entry = send.findChild<QAction *>(QStringLiteral("mniExcelInsert"));
        QVERIFY(entry->isEnabled());
        QTimer::singleShot(0, [this] {
            auto *loader = qobject_cast<TfrmExcelInsert *>(QApplication::activeModalWidget());
            QVERIFY(loader);
            auto *box = loader->findChild<QComboBox *>(QStringLiteral("cbbField"));
            QCOMPARE(box->count(), 1); // the number is the only field
            loader->openWorkbook(m_sheet);
            map(*loader, 0, 0);
            loader->btnImportClick();
        });
        entry->trigger();
        QCOMPARE(send.tels().list().numbers(),
                 (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002")}));
        QCOMPARE(send.phones().list().numbers(), QStringList{QStringLiteral("075512345678")});
        QCOMPARE(send.tels().ticked(), 2);
        QCOMPARE(send.phones().ticked(), 1);
        QVERIFY(ContactsUiFixture::messageTexts().constLast().startsWith(QStringLiteral("Excel数据导入完成！")));
    }
};

QTEST_MAIN(TestSheetWindows)
#include "TestSheetWindows.moc"
