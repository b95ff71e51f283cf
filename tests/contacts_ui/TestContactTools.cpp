// The contact page's quick search, the replace and filter dialogs and the
// contact picker through the real windows, with the shared dialogs
// scripted; "通讯录导入" of the send window through the picker.

#include "ContactsUiFixture.h"

#include "contacts/ui/ClientInfoFiltrate.h"
#include "contacts/ui/ClientInfoReplace.h"
#include "contacts/ui/ClientLst.h"
#include "platform/ui/GridSelection.h"
#include "sending/ui/SendSms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

// Drives the contact windows and checks what they leave behind: the names in a grid, the rows in
// the database, the pick handed back and the messages shown. Tests fill the book through the
// shared fixture f, which init() resets beforehand, and build the window or dialog after the data
// it reads. Functions ending in _data supply rows to the test of the same name. Dialogs are either
// created directly and confirmed by calling their OK method, or opened from a button through
// whileModal(), where the click returns only once the dialog closes. An answer to a question has
// to be queued before the OK that asks it.
class TestContactTools : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // Works on its own copy, so the caller's list keeps its order. Comparing two sorted lists
    // checks which contacts are shown without depending on the order of the grid's rows.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // 客户 > 北京; contacts at the root, in both groups and ungrouped.
    void fillBook()
    {
        // The group returned here becomes the parent of the next one. As a group argument, 0
        // stands for the root and -1 for contacts without a group.
        const int customers = f.addGroup(QStringLiteral("客户"), 0);
        const int beijing = f.addGroup(QStringLiteral("北京"), customers);
        // 张三 and 张四 share a number on purpose: they are the one duplicate pair for the filter
        // tests and collapse to one number in the picker. The order of these inserts is also the
        // ID order that the expected strings of the replace and filter tests are written in.
        f.addContact(0, QStringLiteral("张三"), QStringLiteral("13800138000"));
        f.addContact(customers, QStringLiteral("张四"), QStringLiteral("13800138000"));
        f.addContact(beijing, QStringLiteral("张五"), QStringLiteral("03712345678"));
        f.addContact(-1, QStringLiteral("张六"), QStringLiteral("13900139000"));
        f.addContact(-1, QStringLiteral("李七"), QString());
    }

    // Runs work while the next modal window is driven by drive once it shows.
    void whileModal(const std::function<void()> &work, const std::function<void(QWidget *)> &drive)
    {
        // Set before drive runs, so a later timer tick, even one delivered while drive is still
        // busy, cannot drive a window a second time.
        bool driven = false;
        // The modal window blocks work() in its own event loop, and timer events are still
        // delivered there. That is how drive gets to run while the click is waiting.
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && !driven) {
                driven = true;
                drive(modal);
            }
        });
        // Has to start before work(), which does not return until the modal window has closed.
        look.start();
        work();
        // Catches a button that opened no modal window, in which case drive was not called. On
        // failure QVERIFY leaves just this helper, and the calling test goes on to its next line.
        QVERIFY(driven);
    }

    // 过滤 from the page's button on the mobile numbers, keeping the first, confirmed.
    void filterMobilesKeepingTheFirst(ContactWindow &w)
    {
        // Queued ahead of the click because the question comes up inside btnOKClick(), while the
        // click is still running.
        DialogScript::queueMsgBoxAnswer(mrOk);
        whileModal([&] { w.control<QAbstractButton>("bsSkinSpeedButton5")->click(); },
                   [](QWidget *modal) {
                       auto *dialog = qobject_cast<TfrmClientInfoFiltrate *>(modal);
                       QVERIFY(dialog);
                       dialog->findChild<QComboBox *>(QStringLiteral("cbbFieldList"))
                           ->setCurrentText(QStringLiteral("手机号码"));
                       // Needed because the dialog opens with ChkNewRecord checked, which keeps
                       // the last of the duplicates.
                       dialog->findChild<QRadioButton *>(QStringLiteral("ChkOldRecord"))->setChecked(true);
                       dialog->btnOKClick();
                   });
    }
    // 替换 from the page's button on the names (the dialog's first field).
    void replaceNames(ContactWindow &w, const QString &find, const QString &update)
    {
        // The lambdas hold find and update by reference, which works because whileModal() finishes
        // with both before this function returns.
        whileModal([&] { w.control<QAbstractButton>("btnClientInfoReplace")->click(); },
                   [&](QWidget *modal) {
                       auto *dialog = qobject_cast<TfrmClientInfoReplace *>(modal);
                       QVERIFY(dialog);
                       dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(find);
                       dialog->findChild<QLineEdit *>(QStringLiteral("edtUpdateText"))->setText(update);
                       dialog->btnOKClick();
                   });
    }

    static void selectRows(QTableView *grid, int count)
    {
        // SelectRowRange() adds to the selection, as the picker test with two ranges relies on, so
        // rows selected earlier would otherwise be counted too. The range includes its last row: a
        // count of 2 selects rows 0 and 1.
        ClearRowSelection(grid);
        SelectRowRange(grid, 0, count - 1);
    }

private slots:
    void initTestCase()
    {
        qputenv("MOYUN_TIP_PAGE_URL", ""); // the main window fetches no page
        QVERIFY(f.setUp());
    }
    void cleanupTestCase() { f.tearDown(); }
    // Qt Test calls this before every test function and again before each of its data rows, so
    // contacts and messages from one row do not carry over into the next.
    void init() { f.reset(); }

    void quickSearch_data()
    {
        QTest::addColumn<QString>("node"); // empty: no node selected
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("names");
        // A search from the root reaches the whole book: 张五 in the nested group and the ungrouped
        // 张六 are both expected. A click on the root, by contrast, lists just the root's own
        // contacts.
        QTest::newRow("root") << "所有分组"
                              << "张"
                              << "张三 张四 张五 张六";
        // The part number 1380 is in 13800138000, held by two contacts, but not in 13900139000.
        // Without a selected node the search covers the whole book, as from the root.
        QTest::newRow("no node") << ""
                                 << "1380"
                                 << "张三 张四";
        // 张五 also matches but sits in 北京 below this group, so it must stay out.
        QTest::newRow("a group, not its subgroup") << "客户"
                                                   << "张"
                                                   << "张四";
        // Both ungrouped contacts are expected although neither name nor number has an underscore.
        // That is the result of an SQL LIKE pattern, where the character matches any single one.
        QTest::newRow("未分组") << "未分组"
                                << "_"
                                << "张六 李七";
        QTest::newRow("a number") << "所有分组"
                                  << "0371"
                                  << "张五";
    }
    void quickSearch()
    {
        QFETCH(QString, node);
        QFETCH(QString, text);
        QFETCH(QString, names);
        fillBook();
        ContactWindow w;
        if (!node.isEmpty())
            w.tree()->setCurrentItem(w.node(node));
        auto *box = w.control<QLineEdit>("edtSelectCon");
        box->setText(text);
        // Enter in the box searches, as the button does.
        QTest::keyClick(box, Qt::Key_Return);
        // The names in a data row are separated by single blanks, so the size of this list is also
        // the row count the label must show, such as 共4行记录 for the root.
        const QStringList expected = names.split(QLatin1Char(' '));
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))), sorted(expected));
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共%1行记录").arg(expected.size()));
        // A second search, this time by the button, must replace the first result. 李七 is the one
        // match and has no group, so the root, no node and 未分组 find 1 row and 客户 finds 0.
        w.control<QLineEdit>("edtSelectCon")->setText(QStringLiteral("李"));
        w.control<QAbstractButton>("btnFastSelect")->click();
        QCOMPARE(w.column(QStringLiteral("ClientName")).size(),
                 node == QStringLiteral("所有分组") || node.isEmpty() || node == QStringLiteral("未分组") ? 1 : 0);
        // A search that finds nothing, as the second one does in 客户, is not reported with a
        // message.
        QVERIFY(f.messages().isEmpty());
    }

    void searchRefusedKeepsTheGrid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        // The box's own prompt text counts as no input, so it is refused just like an empty box.
        QTest::newRow("the prompt") << "输入查找内容";
    }
    void searchRefusedKeepsTheGrid()
    {
        QFETCH(QString, text);
        fillBook();
        ContactWindow w;
        // Puts two known contacts into the grid first. A refused search that cleared the grid or
        // loaded the whole book would then show up in the last comparison.
        w.click(QStringLiteral("未分组"));
        w.control<QLineEdit>("edtSelectCon")->setText(text);
        w.control<QAbstractButton>("btnFastSelect")->click();
        QCOMPARE(f.messages().size(), 1);
        QCOMPARE(f.messages().first().text, QStringLiteral("请输入查询内容！"));
        QCOMPARE(f.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(f.messages().first().kind, int(MsgKind::Information));
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))),
                 (QStringList{QStringLiteral("张六"), QStringLiteral("李七")}));
    }

    void replaceDialog_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mobiles"); // of the five contacts after OK, in ID order
        // A contact without a number is written as "-", because an empty entry would be hard to
        // see in a list joined with blanks.
        const QString before = QStringLiteral("13800138000 13800138000 03712345678 13900139000 -");
        // Blanks around both texts are dropped: " 13800138000" still finds the two stored numbers,
        // and "13700137000 " is stored without its trailing blank.
        QTest::newRow("numbers replaced") << "手机号码"
                                          << " 13800138000"
                                          << "13700137000 " << true << ""
                                          << "13700137000 13700137000 03712345678 13900139000 -";
        // Two blanks are trimmed to an empty search text, which matches the empty number of 李七 and
        // fills it. A box left really empty is refused instead, as the row "empty find warns"
        // expects.
        QTest::newRow("blanks find the empty") << "手机号码"
                                               << "  "
                                               << "13600136000" << true << ""
                                               << "13800138000 13800138000 03712345678 13900139000 13600136000";
        QTest::newRow("replaced with empty") << "手机号码"
                                             << "13900139000"
                                             << "" << true << ""
                                             << "13800138000 13800138000 03712345678 - -";
        QTest::newRow("empty find warns") << "手机号码"
                                          << ""
                                          << "x" << false << "请输入查找内容！" << before;
        // The replacement stays within the chosen column, so the numbers must come out as they
        // were.
        QTest::newRow("another column") << "客户姓名"
                                        << "张三"
                                        << "张三丰" << true << "" << before;
    }
    void replaceDialog()
    {
        QFETCH(QString, caption);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, mobiles);
        fillBook();
        // The dialog is never shown or run modally here. Calling btnOKClick() directly still sets
        // result(), and that is what tells acceptance from refusal.
        auto *dialog = new TfrmClientInfoReplace;
        auto *fields = dialog->findChild<QComboBox *>(QStringLiteral("cbbFieldList"));
        QCOMPARE(fields->count(), 9);
        QCOMPARE(fields->currentText(), QStringLiteral("客户姓名"));
        fields->setCurrentText(caption);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(find);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtUpdateText"))->setText(with);
        dialog->btnOKClick();
        QCOMPARE(dialog->result() == QDialog::Accepted, accepted);
        // With no messages the joined text is empty and equals the empty column of the rows that
        // are accepted. An unexpected message therefore fails here too.
        QCOMPARE(f.messageTexts().join(QString()), message);
        if (!message.isEmpty())
            QCOMPARE(f.messages().first().caption, QStringLiteral("警告"));
        QStringList stored;
        // ID order is the order in which fillBook() added the contacts, so each position in the
        // string belongs to a fixed contact.
        Statement rows = f.db().prepare(QStringLiteral("SELECT MobilePhone FROM MYN_ClientInfo ORDER BY ID"));
        while (rows.step())
            stored << (rows.text(0).isEmpty() ? QStringLiteral("-") : rows.text(0));
        QCOMPARE(stored.join(QLatin1Char(' ')), mobiles);
        delete dialog;
    }

    void filterDialogOffersTheCurrentView()
    {
        // The current view shows a yes/no slot; the main window's combo shows another view.
        QCOMPARE(CreateView(f.db(), QStringLiteral("会员")), CreateViewResult::Created);
        // DisplayOrder 99 puts the slot behind the view's other shown fields, which is why it is
        // looked for at the end of FilterFieldNames below.
        f.db().execute(
            QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1, DisplayOrder = 99 WHERE ViewName = ? AND "
                           "FieldID = (SELECT ID FROM MYN_CustomFields WHERE AFieldName = 'CustomFieldBL0')"),
            QStringLiteral("会员"));
        // Set before the dialog is created, since its field list is checked straight after
        // construction. The same holds for the view name without fields further down.
        Session::CurrentViewName = QStringLiteral("会员");
        auto *dialog = new TfrmClientInfoFiltrate;
        QVERIFY(!dialog->FilterFieldNames.contains(QStringLiteral("Sex")));
        QCOMPARE(dialog->FilterFieldNames.constLast(), QStringLiteral("CustomFieldBL0"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cbbFieldList"))->currentIndex(), 0);
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("ChkNewRecord"))->isChecked());
        delete dialog;
        // A view that shows no field: OK deletes nothing and asks nothing.
        Session::CurrentViewName = QStringLiteral("没有的列表");
        fillBook();
        dialog = new TfrmClientInfoFiltrate;
        QCOMPARE(dialog->FilterFieldNames.size(), 0);
        // No answer is queued for this OK, and the empty message list confirms that no question
        // was asked.
        dialog->btnOKClick();
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 5);
        delete dialog;
    }

    void filterDialogAsksBeforeDeleting_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("keepFirst");
        // The value does two jobs: a nonzero one is queued as the reply, and it also decides
        // whether a confirmation or a plain information message is expected.
        QTest::addColumn<int>("answer"); // to the question; 0: no question
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("names"); // left, in ID order
        const QString all = QStringLiteral("张三 张四 张五 张六 李七");
        // 13800138000 occurs twice, so one contact is surplus. Keeping the last removes 张三, who
        // has the lower ID; keeping the first, in the next row, removes 张四.
        QTest::newRow("keep last, confirmed")
            << "手机号码" << false << int(mrOk) << "按【手机号码】过滤将删除1个重复的联系人，删除后不能恢复。是否继续？"
            << "张四 张五 张六 李七";
        QTest::newRow("keep first, confirmed")
            << "手机号码" << true << int(mrOk) << "按【手机号码】过滤将删除1个重复的联系人，删除后不能恢复。是否继续？"
            << "张三 张五 张六 李七";
        QTest::newRow("cancelled") << "手机号码" << false << int(mrCancel)
                                   << "按【手机号码】过滤将删除1个重复的联系人，删除后不能恢复。是否继续？" << all;
        // All five names differ, so the dialog just informs. It is then not accepted either,
        // because answer is 0 and not mrOk.
        QTest::newRow("nothing to delete")
            << "客户姓名" << false << 0 << "【客户姓名】没有重复的联系人，未删除任何记录。" << all;
    }
    void filterDialogAsksBeforeDeleting()
    {
        QFETCH(QString, caption);
        QFETCH(bool, keepFirst);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, names);
        fillBook();
        auto *dialog = new TfrmClientInfoFiltrate;
        dialog->findChild<QComboBox *>(QStringLiteral("cbbFieldList"))->setCurrentText(caption);
        if (keepFirst)
            dialog->findChild<QRadioButton *>(QStringLiteral("ChkOldRecord"))->setChecked(true);
        if (answer)
            DialogScript::queueMsgBoxAnswer(answer);
        dialog->btnOKClick();
        QCOMPARE(f.messageTexts(), QStringList{message});
        QCOMPARE(f.messages().first().kind, int(answer ? MsgKind::Confirmation : MsgKind::Information));
        QCOMPARE(dialog->result() == QDialog::Accepted, answer == mrOk);
        QStringList left;
        Statement rows = f.db().prepare(QStringLiteral("SELECT ClientName FROM MYN_ClientInfo ORDER BY ID"));
        while (rows.step())
            left << rows.text(0);
        QCOMPARE(left.join(QLatin1Char(' ')), names);
        delete dialog;
    }

    void pageButtonsOpenTheDialogsAndRefill()
    {
        fillBook();
        ContactWindow w;
        w.click(QStringLiteral("所有分组"));
        // The root's own contacts are listed, not those of its groups, so the grid holds one row.
        QCOMPARE(w.column(QStringLiteral("ClientName")), QStringList{QStringLiteral("张三")});
        // 过滤 on the mobile numbers, keeping the first: 张四 goes.
        filterMobilesKeepingTheFirst(w);
        // 张四 was not in the grid when the filter ran, so the filter works on the whole book and
        // not on the rows shown. That is why the database is asked here.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE ClientName = '张四'")), 0);
        // 替换 renames the contact the grid shows; the grid is refilled.
        replaceNames(w, QStringLiteral("张三"), QStringLiteral("张三丰"));
        QCOMPARE(w.column(QStringLiteral("ClientName")), QStringList{QStringLiteral("张三丰")});
    }

    void afterTheDialogsTheSearchIsShownAgain()
    {
        fillBook();
        ContactWindow w;
        w.click(QStringLiteral("所有分组")); // its own contacts only: 张三
        w.control<QLineEdit>("edtSelectCon")->setText(QStringLiteral("张"));
        w.control<QAbstractButton>("btnFastSelect")->click();
        QCOMPARE(
            sorted(w.column(QStringLiteral("ClientName"))),
            sorted({QStringLiteral("张三"), QStringLiteral("张四"), QStringLiteral("张五"), QStringLiteral("张六")}));
        // 过滤 takes 张四 (张三's number): the search is shown again, without it.
        filterMobilesKeepingTheFirst(w);
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))),
                 sorted({QStringLiteral("张三"), QStringLiteral("张五"), QStringLiteral("张六")}));
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共3行记录"));
        // 替换 renames 张五: the search no longer finds it.
        replaceNames(w, QStringLiteral("张五"), QStringLiteral("王五"));
        // Refilling has to run the search again, not just reload the rows shown before: 王五 no
        // longer contains 张 and must drop out, leaving two rows.
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))),
                 sorted({QStringLiteral("张三"), QStringLiteral("张六")}));
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共2行记录"));
        QCOMPARE(w.control<QLineEdit>("edtSelectCon")->text(), QStringLiteral("张"));
    }

    void pickerLists_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("names");
        // An empty node means that nothing is clicked, so this row checks what the picker lists by
        // itself when it opens.
        QTest::newRow("opens on the root's own") << ""
                                                 << "张三";
        QTest::newRow("a group, not its subgroup") << "客户"
                                                   << "张四";
        QTest::newRow("未分组") << "未分组"
                                << "张六 李七";
    }
    void pickerLists()
    {
        QFETCH(QString, node);
        QFETCH(QString, names);
        fillBook();
        TfrmClientLst picker;
        picker.show();
        if (!node.isEmpty()) {
            auto *tree = picker.findChild<QTreeWidget *>(QStringLiteral("tvGroup"));
            // The search is recursive because 客户 is not a top-level item. Selecting an item from
            // code sends no click signal, so tvGroupClick() is called afterwards to load the list.
            tree->setCurrentItem(tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive).value(0));
            picker.tvGroupClick();
        }
        QStringList shown;
        for (int row = 0; row < picker.model().rowCount(); ++row)
            shown << picker.model().value(row, QStringLiteral("ClientName")).toString();
        QCOMPARE(sorted(shown), sorted(names.split(QLatin1Char(' '))));
        QCOMPARE(picker.findChild<QLabel *>(QStringLiteral("pnlClientInfo"))->text(),
                 QStringLiteral("共%1行记录").arg(shown.size()));
        picker.reject();
    }

    void pickerTakesAtMost500()
    {
        f.addContacts(0, 501);
        // Repeats the number of the first contact from addContacts(), so that the last of the 502
        // rows adds a contact but no new number.
        f.addContact(0, QStringLiteral("重复"), QStringLiteral("13000000000"));
        TfrmClientLst picker;
        picker.show();
        QTableView *grid = picker.findChild<QTableView *>(QStringLiteral("grdClientInfo"));
        QCOMPARE(picker.model().rowCount(), 502);
        // Ctrl+A selects all: 502 rows are refused before any number is read.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRowCount(grid), 502);
        picker.btnOKClick();
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("个性短信一次最多发送500条")});
        QCOMPARE(f.messages().first().kind, int(MsgKind::Warning));
        QVERIFY(picker.result() != QDialog::Accepted);
        // 501 is the smallest selection over the limit, and it must bring a second message.
        selectRows(grid, 501);
        picker.btnOKClick();
        QCOMPARE(f.messages().size(), 2);
        // 500 are taken; the last row repeats the first number.
        ClearRowSelection(grid);
        // Rows 0 to 498 are 499 rows, and row 501 makes 500, exactly the limit. Row 500 is left
        // out so that the repeated number is part of the selection.
        SelectRowRange(grid, 0, 498);
        SelectRowRange(grid, 501, 501);
        QCOMPARE(SelectedRowCount(grid), 500);
        picker.btnOKClick();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // The 500 contacts have 499 different numbers. The contact IDs are not reduced along with
        // them, so the two lists cannot be matched by position.
        QCOMPARE(picker.pick().mobiles.size(), 499);
        QCOMPARE(picker.pick().clientIds.size(), size_t(500));
        QCOMPARE(picker.pick().mobiles.first(), QStringLiteral("13000000000"));
        QVERIFY(picker.pick().phones.isEmpty());
    }

    void pickerWithoutNumbersSaysWhy()
    {
        f.addContact(0, QStringLiteral("无号"), QString());
        // Has eleven digits like the other numbers, but is taken as neither a mobile nor a PHS
        // number.
        f.addContact(0, QStringLiteral("错号"), QStringLiteral("02112345678"));
        TfrmClientLst picker;
        picker.show();
        // Nothing selected, then contacts without a usable number: the
        // picker stays open and says why each time.
        picker.btnOKClick();
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("请先选择联系人！")});
        selectRows(picker.findChild<QTableView *>(QStringLiteral("grdClientInfo")), 2);
        picker.btnOKClick();
        QVERIFY(picker.isVisible());
        QVERIFY(picker.result() != QDialog::Accepted);
        QCOMPARE(f.messageTexts().value(1), QStringLiteral("所选联系人都没有可用的手机号码或小灵通号码，请重新选择！"));
        picker.reject();
    }

    // Contacts stored with their numbers in groups (an import, an older
    // version) are picked with the plain numbers; the rows stay as stored.
    void pickerTakesNumbersStoredInGroups()
    {
        f.addContact(0, QStringLiteral("甲"), QStringLiteral("138-0013-8002"));
        f.addContact(0, QStringLiteral("乙"), QStringLiteral("0371 2345678"));
        f.addContact(0, QStringLiteral("丙"), QStringLiteral("13900139000"));
        f.addContact(0, QStringLiteral("丁"), QStringLiteral("138 0013 8002")); // the same number as 甲
        // The letter at the end makes this number unusable. Since other selected contacts have
        // good numbers, it is left out without a message and the pick still succeeds.
        f.addContact(0, QStringLiteral("戊"), QStringLiteral("138 0013 800a"));
        TfrmClientLst picker;
        picker.show();
        QCOMPARE(picker.model().rowCount(), 5);
        // Emits the label's link signal directly, in place of a mouse click on the link.
        picker.findChild<QLabel *>(QStringLiteral("lblSelectAll"))->linkActivated(QString());
        picker.btnOKClick();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(f.messages().isEmpty());
        // Five selected contacts give two mobiles: 甲 and 丁 become the same number once their
        // separators are gone, 乙 goes to the phones and 戊 is dropped.
        QCOMPARE(picker.pick().mobiles, (QStringList{QStringLiteral("13800138002"), QStringLiteral("13900139000")}));
        QCOMPARE(picker.pick().phones, QStringList{QStringLiteral("03712345678")});
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE MobilePhone IN "
                                        "('138-0013-8002', '0371 2345678', '138 0013 8002')")),
                 3);
    }

    void doubleClickPicksThatRow()
    {
        f.addContact(0, QStringLiteral("甲"), QStringLiteral("13800138000"));
        f.addContact(0, QStringLiteral("乙"), QStringLiteral("03712345678"));
        f.addContact(0, QStringLiteral("无号"), QString());
        TfrmClientLst picker;
        picker.show();
        // The window must really be on screen before cell positions are asked for and mouse events
        // are sent to them.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *grid = picker.findChild<QTableView *>(QStringLiteral("grdClientInfo"));
        // Finds the row by name, so the test does not depend on the grid's order. For an unknown
        // name the -1 gives an invalid index and an empty rectangle, which the check in
        // doubleClick reports.
        const auto rowOf = [&](const QString &name) {
            for (int row = 0; row < picker.model().rowCount(); ++row)
                if (picker.model().value(row, QStringLiteral("ClientName")).toString() == name)
                    return row;
            return -1;
        };
        const auto doubleClick = [&](const QString &name) {
            const QRect cell = grid->visualRect(grid->model()->index(rowOf(name), 0));
            QVERIFY(cell.isValid());
            // A double click is a press and release, then a double-click event.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        };
        // Without a number: the picker says so and stays open, as 确定 does.
        doubleClick(QStringLiteral("无号"));
        QCOMPARE(f.messageTexts(),
                 QStringList{QStringLiteral("所选联系人都没有可用的手机号码或小灵通号码，请重新选择！")});
        QVERIFY(picker.isVisible());
        // A row with a number: its contact is picked and the picker closes.
        doubleClick(QStringLiteral("乙"));
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // 甲 has a mobile number, so an empty list shows that the double click took its own row and
        // no other.
        QVERIFY(picker.pick().mobiles.isEmpty());
        QCOMPARE(picker.pick().phones, QStringList{QStringLiteral("03712345678")});
    }

    void sendWindowImportsThroughThePicker()
    {
        fillBook();
        // Registered before the send window is created, because the window's import button depends
        // on it: the end of this test expects the button disabled when no picker is set.
        SetContactPicker(PickClientNumbers);
        auto *send = new TfrmSendSms;
        // Numbers the window holds already, one typed: the import adds to them.
        send->InitialTels = QStringLiteral("13500135000,13800138000");
        send->show();
        auto *typed = send->findChild<QLineEdit *>(QStringLiteral("edtAddTelNo"));
        typed->setText(QStringLiteral("13600136000"));
        QTest::keyClick(typed, Qt::Key_Return);
        // Clears the ticks of the numbers already listed. The ticks found after the import can
        // then come only from the picked numbers.
        emit send->findChild<QLabel *>(QStringLiteral("lblTelsNone"))->linkActivated(QStringLiteral("none"));
        auto *import = send->findChild<QPushButton *>(QStringLiteral("bsSkinButton5"));
        QVERIFY(import->isEnabled());
        whileModal([&] { import->click(); },
                   [](QWidget *modal) {
                       auto *picker = qobject_cast<TfrmClientLst *>(modal);
                       QVERIFY(picker);
                       auto *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvGroup"));
                       auto *search = picker->findChild<QLineEdit *>(QStringLiteral("edtSelectCon"));
                       // Every 张 at the root: both mobiles once, the PHS number.
                       tree->setCurrentItem(tree->topLevelItem(0));
                       search->setText(QStringLiteral("张"));
                       picker->btnFastSelectClick();
                       // The search finds 张三, 张四, 张五 and 张六. The first two share a number, so the
                       // four rows yield two mobiles and one PHS number.
                       QCOMPARE(picker->model().rowCount(), 4);
                       picker->findChild<QLabel *>(QStringLiteral("lblSelectAll"))->linkActivated(QString());
                       picker->btnOKClick();
                   });
        // The picked numbers join what the window held, without repeats:
        // new ones at the end, ticked; a picked one listed already is ticked
        // where it stands; the others keep their place and their mark.
        QCOMPARE(send->tels().list().numbers(),
                 (QStringList{QStringLiteral("13600136000"), QStringLiteral("13500135000"),
                              QStringLiteral("13800138000"), QStringLiteral("13900139000")}));
        QCOMPARE(send->tels().list().tickedNumbers(),
                 (QStringList{QStringLiteral("13800138000"), QStringLiteral("13900139000")}));
        // PHS numbers go into a list of their own, so this one does not count towards the 4
        // mobiles in the label below.
        QCOMPARE(send->phones().list().numbers(), QStringList{QStringLiteral("03712345678")});
        QCOMPARE(send->phones().ticked(), 1);
        QCOMPARE(send->findChild<QLabel *>(QStringLiteral("lblTelsDisplay"))->text(),
                 QStringLiteral("手机号码 共4个 选择2个"));
        send->reject();
        // The picker is a global setting and outlives the window, so it is removed here; the next
        // window is then created without one.
        SetContactPicker(nullptr);
        send = new TfrmSendSms;
        QVERIFY(!send->findChild<QPushButton *>(QStringLiteral("bsSkinButton5"))->isEnabled());
        delete send;
    }
};

// Supplies main() with an application object and runs the private slots above. The .moc include
// after it is needed because this source file itself defines a class with Q_OBJECT.
QTEST_MAIN(TestContactTools)
#include "TestContactTools.moc"
