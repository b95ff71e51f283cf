// The contact book's settings dialogs through the real windows, with the
// shared dialogs scripted: "自定义字段管理" (slots switched on and off,
// renamed in place) and "显示列表设置" (moves, order, add, delete, OK), and
// what the contact grid shows after them.

#include "ContactsUiFixture.h"

#include "contacts/ui/CustomFieldsSet.h"
#include "contacts/ui/DisplayViewSet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

// Drives the two settings dialogs by widget object name and checks what they leave in the widgets,
// in MYN_ViewInfo and MYN_CustomFields, and in the contact grid. Some tests create a dialog with
// new and watch it through a QPointer. The others open it from the main window, where a zero timer
// set beforehand works the dialog while the opening call is still waiting for it to close. init()
// resets the shared fixture before each test, so the expected counts start from the same data.
class TestContactDialogs : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // The name must equal the widget's objectName and T must fit its class, otherwise findChild
    // gives null. The callers use the pointer without checking it.
    template<typename T>
    static T *child(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    // The row of a slot in the custom-fields list.
    static int slotRow(QTableWidget *list, const QString &field)
    {
        // Column 5 is hidden from the user but holds the field name, which stays the same when the
        // caption is edited. With several views a field has several rows, and the first one is
        // returned.
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 5)->text() == field)
                return row;
        return -1;
    }
    // Reads the visible text in column 0 of the top-level items, from top to bottom, so the result
    // can be compared directly with a stored display order.
    static QStringList captions(const QTreeWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts << list->topLevelItem(row)->text(0);
        return texts;
    }
    // The captions a view shows, in order, as the database holds them.
    QStringList shownCaptions(const QString &view)
    {
        QStringList texts;
        // MYN_ViewInfo has one row per view and field. Display<>0 keeps the shown fields and
        // DisplayOrder gives their sequence, while the caption itself comes from MYN_CustomFields
        // through FieldID.
        Statement query = f.db().prepare(
            QStringLiteral("SELECT AFieldCaption FROM MYN_ViewInfo v JOIN MYN_CustomFields c ON v.FieldID=c.ID "
                           "WHERE v.ViewName=? AND v.Display<>0 ORDER BY v.DisplayOrder"));
        query.bind(1, view);
        while (query.step())
            texts << query.text(0);
        return texts;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void cleanupTestCase() { f.tearDown(); }
    // Qt Test calls init() before every test function and every data row, so changes to the
    // database or the session made by one test don't reach the next.
    void init() { f.reset(); }

    void customFieldsListsEverySlotOfTheView()
    {
        QPointer<TfrmCustomFieldsSet> dialog = new TfrmCustomFieldsSet;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义字段管理"));
        auto *list = child<QTableWidget>(dialog, "lvCustomFields");
        // One view gives 32 rows, one per custom slot. The other 20 of the 52 fields are basic
        // ones and are not listed here.
        QCOMPARE(list->rowCount(), 32);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("是否可用"));
        QCOMPARE(list->columnWidth(1), 200);
        for (int column : {3, 4, 5})
            QVERIFY(list->isColumnHidden(column));
        const int str = slotRow(list, QStringLiteral("CustomFieldStr0"));
        const int date = slotRow(list, QStringLiteral("CustomFieldDT3"));
        const int yesNo = slotRow(list, QStringLiteral("CustomFieldBL7"));
        // Field names count from 0 and default captions from 1, so CustomFieldStr0 carries the
        // caption ending in 1.
        QCOMPARE(list->item(str, 1)->text(), QStringLiteral("自定义文本1"));
        QCOMPARE(list->item(str, 2)->text(), QStringLiteral("文本"));
        QCOMPARE(list->item(date, 2)->text(), QStringLiteral("日期"));
        QCOMPARE(list->item(yesNo, 2)->text(), QStringLiteral("是否"));
        QCOMPARE(list->item(str, 0)->checkState(), Qt::Unchecked);
        // isHidden() asks about the editor itself. isVisible() would also be false merely because
        // its dialog is not on the screen.
        QVERIFY(child<QLineEdit>(dialog, "edtCaption")->isHidden());
        child<QPushButton>(dialog, "btnCancel")->click();
        QTRY_VERIFY(dialog.isNull()); // freed when closed
    }

    // Runs the whole path twice through the menu command: switch a slot on and rename it, see the
    // column in the grid, then switch it off and see the column go.
    void renameInPlaceAndSwitchOn()
    {
        ContactWindow w;
        w.window.RunStartupSequence();
        QVERIFY(!w.titles().contains(QStringLiteral("会员卡号")));
        bool seen = false;
        // Must be queued before trigger(), which does not return until the dialog closes. The
        // timer then fires inside the dialog's own event loop, where the dialog is the active
        // modal widget. Capturing locals by reference works because they outlive that call.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TfrmCustomFieldsSet *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The lambda returns quietly when no dialog is up, so this flag is what lets the test
            // fail if the command opened nothing.
            seen = true;
            auto *list = child<QTableWidget>(dialog, "lvCustomFields");
            auto *editor = child<QLineEdit>(dialog, "edtCaption");
            const int row = slotRow(list, QStringLiteral("CustomFieldStr0"));
            list->item(row, 0)->setCheckState(Qt::Checked);
            // A press on the row puts the editor over its caption cell.
            QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 2)).center());
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->text(), QStringLiteral("自定义文本1"));
            QCOMPARE(editor->selectedText(), QStringLiteral("自定义文本1"));
            // Starting at the width of column 0 and being as wide as column 1, the editor covers
            // exactly the caption cell, although the press landed in column 2.
            QCOMPARE(editor->x(), list->columnWidth(0));
            QCOMPARE(editor->width(), list->columnWidth(1));
            // The blanks around the text check the trimming: leaving the editor has to put the
            // caption into column 1 without them.
            editor->setText(QStringLiteral("  会员卡号 "));
            dialog->edtCaptionExit();
            QVERIFY(editor->isHidden());
            QCOMPARE(list->item(row, 1)->text(), QStringLiteral("会员卡号"));
            // A caption cleared to empty is stored as empty text.
            const int other = slotRow(list, QStringLiteral("CustomFieldInt1"));
            // Opens the editor on a second row. edtCaptionExit() is not called this time, so OK is
            // clicked with the edit still pending and has to store it as well.
            dialog->lvCustomFieldsMouseDown(other);
            editor->clear();
            child<QPushButton>(dialog, "btnOK")->click();
        });
        w.window.command(QStringLiteral("N25"))->trigger();
        QVERIFY(seen);
        // count() returns the number the query yields, here the Display value itself. Only one
        // view exists, so the join gives a single row for the slot.
        QCOMPARE(f.count(QStringLiteral("SELECT Display FROM MYN_ViewInfo v JOIN MYN_CustomFields c ON "
                                        "v.FieldID=c.ID WHERE c.AFieldName='CustomFieldStr0'")),
                 1);
        QCOMPARE(f.db().queryValue(
                     QStringLiteral("SELECT AFieldCaption FROM MYN_CustomFields WHERE AFieldName='CustomFieldInt1'")),
                 QVariant(QString()));
        // The grid shows the slot at once under its new caption.
        QVERIFY(w.titles().contains(QStringLiteral("会员卡号")));

        // Switched off again: gone from the grid.
        QTimer::singleShot(0, this, [&] {
            // No flag is needed here: the column was in the grid just before, so its absence after
            // the command shows that the dialog ran.
            if (auto *dialog = qobject_cast<TfrmCustomFieldsSet *>(QApplication::activeModalWidget())) {
                auto *list = child<QTableWidget>(dialog, "lvCustomFields");
                list->item(slotRow(list, QStringLiteral("CustomFieldStr0")), 0)->setCheckState(Qt::Unchecked);
                dialog->btnOKClick();
            }
        });
        w.window.command(QStringLiteral("N25"))->trigger();
        QVERIFY(!w.titles().contains(QStringLiteral("会员卡号")));
        // With no view chosen in the combo, the grid is built from the view's name alone. The
        // column must be missing from the stored view too, not just from the grid as the dialog
        // left it.
        w.control<QComboBox>("cbbViewList")->setCurrentIndex(-1);
        w.page->grid().BuildClientGrid(QStringLiteral("默认显示列表"));
        QVERIFY(!w.titles().contains(QStringLiteral("会员卡号")));
    }

    // The new caption is first taken over into the list, so it is the list's finished state, and
    // not just an open editor, that Cancel has to drop.
    void closeWritesNothing()
    {
        QPointer<TfrmCustomFieldsSet> dialog = new TfrmCustomFieldsSet;
        auto *list = child<QTableWidget>(dialog, "lvCustomFields");
        const int row = slotRow(list, QStringLiteral("CustomFieldBL0"));
        list->item(row, 0)->setCheckState(Qt::Checked);
        dialog->lvCustomFieldsMouseDown(row);
        child<QLineEdit>(dialog, "edtCaption")->setText(QStringLiteral("不写"));
        dialog->edtCaptionExit();
        child<QPushButton>(dialog, "btnCancel")->click();
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_CustomFields WHERE AFieldCaption='不写'")), 0);
        // The default view shows 13 fields. Had the tick on CustomFieldBL0 been written, this
        // would be 14.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo WHERE Display<>0")), 13);
    }

    void slotListedOncePerView()
    {
        // Adds a second view with a row for every field. Display is copied from BasicField, so the
        // basic fields are shown and the custom slots are off.
        f.db().exec(QStringLiteral("INSERT INTO MYN_ViewInfo(FieldID,ViewName,Display) "
                                   "SELECT ID,'第二',BasicField FROM MYN_CustomFields"));
        QPointer<TfrmCustomFieldsSet> dialog = new TfrmCustomFieldsSet;
        // Two views with 32 slots each make 64 rows, because a slot is switched on and off per
        // view.
        QCOMPARE(child<QTableWidget>(dialog, "lvCustomFields")->rowCount(), 64);
        dialog->close();
    }

    void viewListsAndMoves()
    {
        QPointer<TfrmDisplayViewSet> dialog = new TfrmDisplayViewSet;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("显示列表设置"));
        auto *views = child<QComboBox>(dialog, "cbbViewList");
        auto *hidden = child<QTreeWidget>(dialog, "lvViewFieldlst");
        auto *shown = child<QTreeWidget>(dialog, "lvViewDisplyLst");
        QCOMPARE(views->currentText(), QStringLiteral("默认显示列表"));
        QVERIFY(child<QCheckBox>(dialog, "chkDefaultView")->isChecked());
        // The two lists split the view's 52 fields between them: 13 shown and 39 hidden. Each move
        // takes a field out of one list and adds it to the other, so the sum stays 52.
        QCOMPARE(shown->topLevelItemCount(), 13);
        QCOMPARE(hidden->topLevelItemCount(), 39);
        QCOMPARE(captions(shown).first(), QStringLiteral("客户姓名"));
        QVERIFY(shown->isColumnHidden(1));

        // "＞" without a selection moves the first hidden field to the end.
        const QString firstHidden = captions(hidden).first();
        child<QPushButton>(dialog, "btnAddToDisplayLst")->click();
        QCOMPARE(captions(shown).last(), firstHidden);
        QCOMPARE(hidden->topLevelItemCount(), 38);
        // "＜" of a chosen field moves it to the end of the hidden list.
        shown->setCurrentItem(shown->topLevelItem(1)); // 性别
        child<QPushButton>(dialog, "btnAddToFieldLst")->click();
        QCOMPARE(captions(hidden).last(), QStringLiteral("性别"));
        QVERIFY(!captions(shown).contains(QStringLiteral("性别")));
        // A double click (its press chose the item) moves as the arrow buttons do.
        QTreeWidgetItem *last = hidden->topLevelItem(hidden->topLevelItemCount() - 1);
        hidden->setCurrentItem(last);
        // Emitting the signal brings no mouse press with it, so the item had to be made current
        // first, as a real press would have done.
        hidden->itemDoubleClicked(last, 0);
        QCOMPARE(captions(shown).last(), QStringLiteral("性别"));

        // "上移" / "下移" keep the moved field selected; nothing moves past the ends.
        shown->setCurrentItem(shown->topLevelItem(2));
        const QString moved = shown->topLevelItem(2)->text(0);
        // The second column is hidden but belongs to the row. A move that carried only the caption
        // along would pair it with another field's value.
        const QString movedId = shown->topLevelItem(2)->text(1);
        dialog->btnMoveUpClick();
        QCOMPARE(shown->topLevelItem(1)->text(0), moved);
        QCOMPARE(shown->topLevelItem(1)->text(1), movedId);
        QCOMPARE(shown->currentItem(), shown->topLevelItem(1));
        // The field is at row 1 now. This call takes it to row 0 and the next one must do nothing;
        // moving down afterwards brings it back to row 1.
        dialog->btnMoveUpClick();
        dialog->btnMoveUpClick();
        QCOMPARE(shown->topLevelItem(0)->text(0), moved);
        dialog->btnMoveDownClick();
        QCOMPARE(shown->topLevelItem(1)->text(0), moved);

        // Taken before OK, since the dialog and its lists are destroyed after it closes.
        const QStringList order = captions(shown);
        dialog->btnOKClick();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(shownCaptions(QStringLiteral("默认显示列表")), order);
    }

    void allFieldsHiddenLeavesTheNameColumn()
    {
        QPointer<TfrmDisplayViewSet> dialog = new TfrmDisplayViewSet;
        dialog->btnAddAllToFieldLstClick();
        QCOMPARE(child<QTreeWidget>(dialog, "lvViewDisplyLst")->topLevelItemCount(), 0);
        QCOMPARE(child<QTreeWidget>(dialog, "lvViewFieldlst")->topLevelItemCount(), 52);
        dialog->btnOKClick();
        QVERIFY(shownCaptions(QStringLiteral("默认显示列表")).isEmpty());
        // Created only after the dialog has stored the empty view, so the start-up sequence builds
        // the grid from that state. With no column to show, it falls back to the name column.
        ContactWindow w;
        w.window.RunStartupSequence();
        QCOMPARE(w.titles(), QStringList{QStringLiteral("客户姓名")});
        QCOMPARE(w.grid()->columnWidth(0), 100);
        // "＞＞" brings every field back, in list order.
        QPointer<TfrmDisplayViewSet> again = new TfrmDisplayViewSet;
        again->btnAddAllToDisplayLstClick();
        QCOMPARE(child<QTreeWidget>(again, "lvViewDisplyLst")->topLevelItemCount(), 52);
        again->close();
    }

    void addAndDeleteViews()
    {
        QPointer<TfrmDisplayViewSet> dialog = new TfrmDisplayViewSet;
        auto *views = child<QComboBox>(dialog, "cbbViewList");
        DialogScript::queueInput(QStringLiteral("  销售列表 "));
        child<QPushButton>(dialog, "btnAddView")->click();
        // The prompt is recorded as an Input dialog, apart from the message boxes. That is why
        // messages() can still be empty further down although names were asked for.
        QCOMPARE(DialogScript::shown(ShownDialog::Input).first().text, QStringLiteral("请输入显示列表名！"));
        QCOMPARE(views->currentText(), QStringLiteral("销售列表"));
        // The new view shows the basic columns, and the custom slots are hidden.
        QCOMPARE(child<QTreeWidget>(dialog, "lvViewDisplyLst")->topLevelItemCount(), 20);
        QCOMPARE(child<QTreeWidget>(dialog, "lvViewFieldlst")->topLevelItemCount(), 32);
        // All 52 rows, 20 shown and 32 hidden, are in the database as soon as the view is added;
        // OK has not been clicked.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo WHERE ViewName='销售列表'")), 52);

        // A name in use: nothing happens, nothing is said.
        DialogScript::queueInput(QStringLiteral("默认显示列表"));
        dialog->btnAddViewClick();
        QCOMPARE(views->count(), 2);
        QVERIFY(ContactsUiFixture::messages().isEmpty());

        // The default view is never deleted.
        views->setCurrentIndex(views->findText(QStringLiteral("默认显示列表")));
        dialog->btnDeleteViewClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("默认显示列表不允许删除！")});
        QCOMPARE(ContactsUiFixture::messages().last().kind, int(MsgKind::Warning));

        // Another one after its question; Cancel keeps it.
        views->setCurrentIndex(views->findText(QStringLiteral("销售列表")));
        // Shown dialogs pile up in the script. Without clearing, the warning about the default
        // view would still be in the list compared below.
        DialogScript::clearShown();
        DialogScript::queueMsgBoxAnswer(mrCancel);
        dialog->btnDeleteViewClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("是否确定删除显示列表【销售列表】？")});
        QCOMPARE(views->count(), 2);
        DialogScript::queueMsgBoxAnswer(mrOk);
        dialog->btnDeleteViewClick();
        // Once the view is gone the combo falls back to the one that is left, and the shown list
        // is filled again with its 13 fields instead of the deleted view's 20.
        QCOMPARE(views->count(), 1);
        QCOMPARE(views->currentIndex(), 0);
        QCOMPARE(child<QTreeWidget>(dialog, "lvViewDisplyLst")->topLevelItemCount(), 13);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo WHERE ViewName='销售列表'")), 0);
        dialog->close();
    }

    void okMakesTheViewCurrentAndTheGridFollows()
    {
        ContactWindow w;
        w.window.RunStartupSequence();
        auto *gridViews = w.control<QComboBox>("cbbViewList");
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TfrmDisplayViewSet *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            DialogScript::queueInput(QStringLiteral("简表"));
            dialog->btnAddViewClick();
            dialog->btnAddAllToFieldLstClick();
            auto *hidden = child<QTreeWidget>(dialog, "lvViewFieldlst");
            // Every field was hidden first and each move appends to the shown list, so the order
            // of this loop is the column order expected in the grid.
            for (const QString &caption : {QStringLiteral("手机号码"), QStringLiteral("客户姓名")}) {
                hidden->setCurrentItem(hidden->findItems(caption, Qt::MatchExactly).first());
                dialog->btnAddToDisplayLstClick();
            }
            child<QPushButton>(dialog, "btnOK")->click();
        });
        w.control<QPushButton>("btnDisplayViewSet")->click();
        QVERIFY(seen);
        // The choice must arrive in three places: the session, the stored setting and the combo
        // above the grid.
        QCOMPARE(Session::CurrentViewName, QStringLiteral("简表"));
        QCOMPARE(Config::text(ConfigKey::ViewName), QStringLiteral("简表"));
        QCOMPARE(gridViews->currentText(), QStringLiteral("简表"));
        QCOMPARE(gridViews->count(), 2);
        QCOMPARE(w.titles(), (QStringList{QStringLiteral("手机号码"), QStringLiteral("客户姓名")}));

        // Without "设为默认列表" the setting stays; the grid still rebuilds
        // the combo's view, whose columns changed.
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<TfrmDisplayViewSet *>(QApplication::activeModalWidget())) {
                child<QCheckBox>(dialog, "chkDefaultView")->setChecked(false);
                dialog->btnMoveDownClick(); // nothing selected: no move
                child<QTreeWidget>(dialog, "lvViewDisplyLst")
                    ->setCurrentItem(child<QTreeWidget>(dialog, "lvViewDisplyLst")->topLevelItem(0));
                // Turns mobile, name into name, mobile. Had the call without a selection moved
                // something, this one would swap the two back and the titles checked below would
                // be wrong.
                dialog->btnMoveDownClick();
                dialog->btnOKClick();
            }
        });
        w.control<QPushButton>("btnDisplayViewSet")->click();
        QCOMPARE(Config::text(ConfigKey::ViewName), QStringLiteral("简表"));
        QCOMPARE(w.titles(), (QStringList{QStringLiteral("客户姓名"), QStringLiteral("手机号码")}));
    }

    void deletedCurrentViewLeavesTheNameColumnAfterOk()
    {
        ContactWindow w;
        w.window.RunStartupSequence();
        f.db().exec(QStringLiteral("INSERT INTO MYN_ViewInfo(FieldID,ViewName,Display) "
                                   "SELECT ID,'临时',BasicField FROM MYN_CustomFields"));
        // Set in memory only, after the start-up sequence. The dialog has to open on this view,
        // because the delete below runs without choosing one.
        Session::CurrentViewName = QStringLiteral("临时");
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<TfrmDisplayViewSet *>(QApplication::activeModalWidget())) {
                // Unticked so that OK does not make the remaining view the current one; the
                // session keeps the name of the deleted view.
                child<QCheckBox>(dialog, "chkDefaultView")->setChecked(false);
                DialogScript::queueMsgBoxAnswer(mrOk);
                dialog->btnDeleteViewClick();
                dialog->btnOKClick();
            }
        });
        w.control<QPushButton>("btnDisplayViewSet")->click();
        // The setting names a view that is gone: no item, the name column.
        QCOMPARE(w.control<QComboBox>("cbbViewList")->currentIndex(), -1);
        QCOMPARE(w.titles(), QStringList{QStringLiteral("客户姓名")});
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// moc output is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestContactDialogs)
#include "TestContactDialogs.moc"
