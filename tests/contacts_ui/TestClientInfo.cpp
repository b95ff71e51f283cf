// The contact editor window (add, edit, browse) and the contact page's
// commands that open it, with the shared dialogs scripted.

#include "ContactsUiFixture.h"

#include "contacts/DisplayViews.h"
#include "contacts/ui/ClientEditorCommands.h"
#include "contacts/ui/EditClientInfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

// Drives the contact editor window and the page commands that open it. Cases put groups, contacts
// and custom slots in the database, open a window, fill its boxes by object name, save, and then
// check the stored row and the scripted messages. The fixture is shared and reset before every
// case. A window that has saved and closed destroys itself, so most cases hold it in a QPointer
// and wait for that to become null. Page commands run the editor modally, so there a timer queued
// beforehand works it from inside.
class TestClientInfo : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // Finds a control by object name and type at any depth. type() and text() use the result
    // directly, so the name must exist; the warning tells which one did not.
    template<typename T>
    static T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no control" << name;
        return found;
    }
    // Setting the text moves no focus and sends no key events, so nothing tied to leaving a box
    // runs. Cases that need it call the exit handler or move the focus themselves.
    static void type(QWidget *window, const char *name, const QString &text)
    {
        child<QLineEdit>(window, name)->setText(text);
    }
    static QString text(QWidget *window, const char *name) { return child<QLineEdit>(window, name)->text(); }

    // The widget Tab moves to from this one.
    static QWidget *nextTabStop(QWidget *from)
    {
        QWidget *next = from->nextInFocusChain();
        // The focus chain is a ring that also holds labels and containers. Those without TabFocus
        // are passed over, and coming back to the start ends the loop when there is no other stop.
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    }
    // A window as ShowClientInfo makes it, not yet shown.
    static TfrmClientInfo *open(ClientEditMode mode, qint64 id = 0)
    {
        auto *window = new TfrmClientInfo;
        // ClientID and Mode must be set before FormShow, which takes the title, the enabled
        // buttons and the contact's values from them.
        window->ClientID = id;
        window->Mode = mode;
        window->FormShow();
        return window;
    }
    QVariant stored(qint64 id, const char *column)
    {
        // A column name cannot be a bound parameter, so it is joined into the text; callers pass
        // literals. The id is bound.
        return f.db().queryValue(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                                     QStringLiteral(" FROM MYN_ClientInfo WHERE ID = ?"),
                                 id);
    }
    // The order is given by the caller, because the place of a slot on the custom page depends on
    // it.
    void showSlot(const QString &view, const char *slot, int order)
    {
        f.db().execute(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1, DisplayOrder = ? WHERE ViewName = ? AND "
                                      "FieldID = (SELECT ID FROM MYN_CustomFields WHERE AFieldName = ?)"),
                       order, view, QString::fromLatin1(slot));
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void cleanupTestCase() { f.tearDown(); }
    // Runs before each data row too, so a contact saved by one row is gone for the next, and so
    // are its messages.
    void init() { f.reset(); }

    void customPageFromTwoViews()
    {
        const QString second = QStringLiteral("第二");
        QCOMPARE(CreateView(f.db(), second), CreateViewResult::Created);
        // The page merges the slots of both views by DisplayOrder: BL3 at 1, Str1 at 2, Int0 at
        // 15, DT2 at 16. Str1 also stands at 14 in the default view, but its lower order decides.
        showSlot(second, "CustomFieldBL3", 1);
        showSlot(second, "CustomFieldStr1", 2);
        showSlot(kDefaultViewName, "CustomFieldStr1", 14); // in both views: placed once, first
        showSlot(kDefaultViewName, "CustomFieldInt0", 15);
        showSlot(second, "CustomFieldDT2", 16);
        f.db().exec(QStringLiteral("UPDATE MYN_CustomFields SET AFieldCaption = ' 会员号 ' WHERE "
                                   "AFieldName = 'CustomFieldStr1'"));

        QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
        QStringList names;
        for (const CustomSlot &slot : window->customSlots())
            names << slot.name;
        QCOMPARE(names, (QStringList{QStringLiteral("CustomFieldBL3"), QStringLiteral("CustomFieldStr1"),
                                     QStringLiteral("CustomFieldInt0"), QStringLiteral("CustomFieldDT2")}));
        // Two columns 235 apart, a line every 28 pixels; a check box sits
        // where a label would.
        auto *check = child<QCheckBox>(window, "ChkCustomFieldBL3");
        QCOMPARE(check->pos(), QPoint(20, 18));
        QCOMPARE(check->text(), QStringLiteral("自定义是否4"));
        // Places fill from left to right, then down: slot 1 is at 20 + 235 = 255 on the first
        // line, and slot 2 starts the second line at 18 + 28 = 46.
        QCOMPARE(child<QLabel>(window, "lblCustomFieldStr1")->pos(), QPoint(255, 18));
        // The stored caption has blanks around it; they are trimmed before the colon is added.
        QCOMPARE(child<QLabel>(window, "lblCustomFieldStr1")->text(), QStringLiteral("会员号:"));
        // A box stands 80 to the right of its label and 3 higher, here 255 + 80 = 335 and 18 - 3 =
        // 15.
        QCOMPARE(child<QLineEdit>(window, "edtCustomFieldStr1")->pos(), QPoint(335, 15));
        QCOMPARE(child<QLabel>(window, "lblCustomFieldInt0")->pos(), QPoint(20, 46));
        QCOMPARE(child<QLineEdit>(window, "edtCustomFieldInt0")->pos(), QPoint(100, 43));
        QCOMPARE(text(window, "edtCustomFieldInt0"), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(window, "edtCustomFieldDT2")->pos(), QPoint(335, 43));
        // Uses findChild directly, since child() would log a warning for a control that is meant
        // to be absent.
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("edtCustomFieldStr0"))); // switched on nowhere
        // The focus walks the slots in their order.
        QCOMPARE(nextTabStop(check), child<QWidget>(window, "edtCustomFieldStr1"));
        QCOMPARE(nextTabStop(child<QWidget>(window, "edtCustomFieldStr1")),
                 child<QWidget>(window, "edtCustomFieldInt0"));

        type(window, "edtClientName", QStringLiteral("李明"));
        type(window, "edtClientTel", QStringLiteral("13800138000"));
        check->setChecked(true);
        type(window, "edtCustomFieldStr1", QStringLiteral(" A-1 "));
        type(window, "edtCustomFieldInt0", QStringLiteral("42"));
        type(window, "edtCustomFieldDT2", QStringLiteral("2024-02-30")); // no date: null
        child<QPushButton>(window, "btnSave")->click();
        // Destruction needs the event loop, which QTRY_VERIFY keeps running while it waits.
        QTRY_VERIFY(window.isNull());
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("添加客户信息成功！")});
        // Has to be read before anything else is inserted on this connection, or it would name
        // another row.
        const qint64 id = f.db().lastInsertId();
        QCOMPARE(stored(id, "CustomFieldBL3").toInt(), 1);
        QCOMPARE(stored(id, "CustomFieldStr1").toString(), QStringLiteral("A-1"));
        QCOMPARE(stored(id, "CustomFieldInt0").toInt(), 42);
        QVERIFY(stored(id, "CustomFieldDT2").isNull());
        // A null and an empty text both read as an empty string here, so either is accepted for a
        // slot that had no box.
        QCOMPARE(stored(id, "CustomFieldStr0").toString(), QString());
    }

    // With orders 14 and 15 and no other slot on, Str0 takes the left place and BL0 the right one
    // at x = 255. Both captions are too long for their room.
    void longCustomCaptionsStayInTheirPlace()
    {
        showSlot(kDefaultViewName, "CustomFieldStr0", 14);
        showSlot(kDefaultViewName, "CustomFieldBL0", 15);
        const QString longText = QStringLiteral("客户首次签约合同的到期日期");
        const QString longCheck = QStringLiteral("是否已经寄送年度纪念品和新年贺卡给这位客户");
        f.db().execute(QStringLiteral("UPDATE MYN_CustomFields SET AFieldCaption = ? WHERE AFieldName = ?"), longText,
                       QStringLiteral("CustomFieldStr0"));
        f.db().execute(QStringLiteral("UPDATE MYN_CustomFields SET AFieldCaption = ? WHERE AFieldName = ?"), longCheck,
                       QStringLiteral("CustomFieldBL0"));
        QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
        auto *label = child<QLabel>(window, "lblCustomFieldStr0");
        auto *check = child<QCheckBox>(window, "ChkCustomFieldBL0");
        // Each caption ends before the box beside it, and says in full what it is.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(label->geometry().right() < child<QLineEdit>(window, "edtCustomFieldStr0")->x());
        QCOMPARE(check->pos(), QPoint(255, 18));
        // The check box is in the last column, so its limit is the edge of its page and not a
        // neighbouring box.
        QVERIFY(check->geometry().right() < check->parentWidget()->width());
        // The tool tip carries the whole caption as it would have been shown, which for a label
        // includes the colon.
        QCOMPARE(label->toolTip(), longText + QLatin1Char(':'));
        QCOMPARE(check->toolTip(), longCheck);
        // U+2026 is the ellipsis, the sign that the visible caption was shortened and not merely
        // cut off.
        QVERIFY(label->text().endsWith(QChar(0x2026)) && check->text().endsWith(QChar(0x2026)));
        window->close();
    }

    void nationalIdExit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("message");
        // In the 18-character form characters 7 to 14 are the birth date, 19491231, and the 17th
        // gives the sex: 2 is even, so female.
        QTest::newRow("18 with X") << "11010519491231002X"
                                   << "1949-12-31"
                                   << "女"
                                   << "";
        // The older form has a two-digit year, 770706, read as 1977, and its last digit gives the
        // sex: 1 is odd, so male.
        QTest::newRow("15 characters") << "320311770706001"
                                       << "1977-07-06"
                                       << "男"
                                       << "";
        // 491331 has month 13. The birthday typed before is cleared and the message shown, yet the
        // sex is still taken from the final 2.
        QTest::newRow("month 13") << "110105491331002"
                                  << ""
                                  << "女"
                                  << "身份证格式错误！";
        // 18 characters long, but with a letter inside the date. It is not read at all, so the
        // earlier birthday stays and there is no message.
        QTest::newRow("letter early: nothing") << "1101051949A231002X"
                                               << "1980-01-01"
                                               << ""
                                               << "";
        // 16 characters fit neither form, which is treated like an ID still being typed: no change
        // and no message.
        QTest::newRow("wrong length: nothing") << "1101051949123100"
                                               << "1980-01-01"
                                               << ""
                                               << "";
    }
    void nationalIdExit()
    {
        QFETCH(QString, id);
        QFETCH(QString, birthday);
        QFETCH(QString, sex);
        QFETCH(QString, message);
        QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
        // A birthday is there beforehand, so the three outcomes can be told apart: replaced,
        // cleared or left alone.
        type(window, "edtBirthday", QStringLiteral("1980-01-01"));
        type(window, "edtClientNationalID", id);
        // Called directly because the window is not shown and no box really loses the focus;
        // idBoxLosingTheFocusReadsIt covers the real event.
        window->edtClientNationalIDExit();
        QCOMPARE(text(window, "edtBirthday"), birthday);
        QCOMPARE(child<QComboBox>(window, "cbbSex")->currentText(), sex);
        QCOMPARE(f.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        window->close();
    }

    void idBoxLosingTheFocusReadsIt()
    {
        QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
        window->show();
        // A widget gets the keyboard focus only in an active window. Without this wait hasFocus()
        // could stay false and the exit would not happen.
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *id = child<QLineEdit>(window, "edtClientNationalID");
        id->setFocus();
        QTRY_VERIFY(id->hasFocus());
        id->setText(QStringLiteral("11010519491231002X"));
        // Enter moves on to the next box, as Tab does; the ID is read.
        QTest::keyClick(id, Qt::Key_Return);
        QVERIFY(!id->hasFocus());
        QCOMPARE(text(window, "edtBirthday"), QStringLiteral("1949-12-31"));
        window->close();
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << ""
                                 << "13800138000"
                                 << "请输入客户姓名！"
                                 << "edtClientName";
        // Blanks count as no name, so the name is trimmed before it is checked.
        QTest::newRow("blank name") << "  "
                                    << "13800138000"
                                    << "请输入客户姓名！"
                                    << "edtClientName";
        QTest::newRow("no mobile") << "甲"
                                   << ""
                                   << "请输入手机号码！"
                                   << "edtClientTel";
        // Ten digits, one short of a mobile number.
        QTest::newRow("bad mobile") << "甲"
                                    << "1380013800"
                                    << "请输入正确手机号码！"
                                    << "edtClientTel";
        // Has the 11 digits and leading 0 of 03700000000, which continueAddingThenCancelReportsOk
        // saves, so neither length nor first digit is enough to accept a number.
        QTest::newRow("unlisted area code") << "甲"
                                            << "02188888888"
                                            << "请输入正确手机号码！"
                                            << "edtClientTel";
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
        // Starts on the second tab, so that finding tab 0 afterwards proves the refusal brought
        // the faulty box into view.
        window->findChild<QTabWidget *>(QStringLiteral("pgcClientInfo"))->setCurrentIndex(1);
        type(window, "edtClientName", name);
        type(window, "edtClientTel", mobile);
        window->btnSaveClick();
        QCOMPARE(f.messageTexts(), QStringList{message});
        QCOMPARE(f.messages().first().kind, int(MsgKind::Warning));
        QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("pgcClientInfo"))->currentIndex(), 0);
        // focusWidget() gives the child that would have the focus once the window is active, so
        // this works although the window is never shown; hasFocus() would be false.
        QCOMPARE(window->focusWidget()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 0);
        QVERIFY(window->isVisible() || window->result() == 0); // not closed
        QCOMPARE(text(window, "edtClientTel"), mobile);        // input unchanged
        window->close();
    }

    void warningsAskBeforeSaving_data()
    {
        QTest::addColumn<QString>("nationalId");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<QString>("said");
        // The same 17 digits as the valid ID in nationalIdExit, but ending in 1 where X belongs.
        // The question has to name the expected character.
        QTest::newRow("wrong check character") << "110105194912310021"
                                               << "" << false << "“X”";
        QTest::newRow("lunar before 1901") << ""
                                           << "1899-05-01" << true << "1901";
    }
    void warningsAskBeforeSaving()
    {
        QFETCH(QString, nationalId);
        QFETCH(QString, birthday);
        QFETCH(bool, lunar);
        QFETCH(QString, said);
        // Cancel comes first because the count below relies on it: 0 after Cancel, then 1 after
        // OK. The other way round the row saved by OK would still be there.
        for (const int answer : {int(mrCancel), int(mrOk)}) {
            // Messages pile up across the two passes, and first() below must be the question of
            // this pass.
            DialogScript::clearShown();
            QPointer<TfrmClientInfo> window = open(ClientEditMode::Add);
            type(window, "edtClientName", QStringLiteral("甲"));
            type(window, "edtClientTel", QStringLiteral("13800138000"));
            type(window, "edtClientNationalID", nationalId);
            type(window, "edtBirthday", birthday);
            child<QCheckBox>(window, "chkIsCnCalendar")->setChecked(lunar);
            // Must be queued before the click, since the question is asked and answered inside
            // btnSaveClick.
            DialogScript::queueMsgBoxAnswer(answer);
            window->btnSaveClick();
            const QList<ShownDialog> shown = f.messages();
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first().kind, int(MsgKind::Confirmation));
            QVERIFY2(shown.first().text.contains(said), qPrintable(shown.first().text));
            QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), answer == mrOk ? 1 : 0);
            if (answer == mrCancel) {
                // After Cancel the question is the sole dialog and the window stays open for
                // correction. After OK a further message may follow, so the number is not checked
                // there.
                QCOMPARE(shown.size(), 1);
                window->close();
            } else {
                QTRY_VERIFY(window.isNull());
            }
        }
        // The Cancel pass inserted nothing, so this is the contact of the OK pass.
        const qint64 saved = f.db().lastInsertId();
        // OK keeps the ID as typed, wrong check character included.
        QCOMPARE(stored(saved, "ClientNationalID").toString(), nationalId);
        // No lunar text is stored in either row: the first is not marked lunar, and in the second
        // 1899 lies before 1901, as the question said.
        QCOMPARE(stored(saved, "CnCalendar").toString(), QString());
    }

    void continueAddingThenCancelReportsOk()
    {
        const int group = f.addGroup(QStringLiteral("客户"), 0);
        auto *window = open(ClientEditMode::Add);
        QCOMPARE(window->windowTitle(), QStringLiteral("添加客户信息"));
        QCOMPARE(child<QComboBox>(window, "cbbGroupName")->currentText(), QStringLiteral("客户"));
        // The name list and the id list run in parallel, so the chosen name must go with the id of
        // the same group.
        QCOMPARE(child<QComboBox>(window, "cbbGroupID")->currentText(), QString::number(group));
        QCOMPARE(child<QComboBox>(window, "cbbGroupName")->count(), 2); // and "未分组"
        type(window, "edtClientName", QStringLiteral("甲"));
        type(window, "edtClientTel", QStringLiteral("03700000000")); // a PHS number is accepted
        type(window, "edtRemark", QStringLiteral("  备注 "));
        child<QCheckBox>(window, "chkContinueAdd")->setChecked(true);
        bool accepted = false;
        // Connected before saving so that the later Cancel is caught. The local flag outlives the
        // use of the window in this case.
        connect(window, &QDialog::accepted, this, [&] { accepted = true; });
        window->btnSaveClick();
        // Stays open, cleared for the next contact, "继续添加" unticked.
        QVERIFY(window->Saved);
        QCOMPARE(text(window, "edtClientName"), QString());
        QCOMPARE(text(window, "edtRemark"), QString());
        QVERIFY(!child<QCheckBox>(window, "chkContinueAdd")->isChecked());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE Remark = '备注' AND GroupID = ") +
                         QString::number(group)),
                 1);
        // Cancel after a save reports OK, so the caller fills its grid again.
        child<QPushButton>(window, "btnCancel")->click();
        QVERIFY(accepted);
    }

    void editAndBrowse()
    {
        const int first = f.addGroup(QStringLiteral("甲组"), 0);
        f.addGroup(QStringLiteral("乙组"), 0);
        // The row is written with SQL to get what the editor would not store itself: blanks around
        // the name, group 0, and values in slots that no view shows.
        f.db().exec(QStringLiteral(
            "INSERT INTO MYN_ClientInfo (ID, GroupID, ClientName, Sex, MobilePhone, Birthday, IsCnCalendar, "
            "CustomFieldStr0, CustomFieldInt5) VALUES (5, 0, ' 王五 ', '男', '13900000000', '2001-05-27', 1, "
            "'保留', 9)"));
        auto *browse = open(ClientEditMode::Browse, 5);
        QCOMPARE(browse->windowTitle(), QStringLiteral("浏览客户信息"));
        QVERIFY(!child<QPushButton>(browse, "btnSave")->isEnabled());
        QCOMPARE(text(browse, "edtClientName"), QStringLiteral("王五"));
        browse->close();

        // The browse window is closed first, and the contact is loaded again from the table into a
        // second window.
        QPointer<TfrmClientInfo> edit = open(ClientEditMode::Edit, 5);
        QCOMPARE(edit->windowTitle(), QStringLiteral("修改客户信息"));
        QVERIFY(!child<QCheckBox>(edit, "chkContinueAdd")->isEnabled());
        QCOMPARE(child<QComboBox>(edit, "cbbSex")->currentIndex(), 1);
        QCOMPARE(text(edit, "edtBirthday"), QStringLiteral("2001-05-27"));
        QVERIFY(child<QCheckBox>(edit, "chkIsCnCalendar")->isChecked());
        // A contact at the root shows, and is saved into, the first group.
        QCOMPARE(child<QComboBox>(edit, "cbbGroupName")->currentText(), QStringLiteral("甲组"));
        type(edit, "edtCompanyWeb", QStringLiteral("moyun.example"));
        child<QPushButton>(edit, "btnSave")->click();
        QTRY_VERIFY(edit.isNull());
        // An edit reports success with the same text as an added contact.
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("添加客户信息成功！")});
        // Group 0 is no group in the list, so the combo box stood on the first one, and saving
        // takes whatever is selected.
        QCOMPARE(stored(5, "GroupID").toInt(), first);
        QCOMPARE(stored(5, "CompanyWeb").toString(), QStringLiteral("moyun.example"));
        // 2001 had a second, leap fourth month in the lunar calendar beginning on 23 May, so 27
        // May is its fifth day.
        QCOMPARE(stored(5, "CnCalendar").toString(), QStringLiteral("闰四初五"));
        // Slots without a box on the custom page keep their values.
        QCOMPARE(stored(5, "CustomFieldStr0").toString(), QStringLiteral("保留"));
        QCOMPARE(stored(5, "CustomFieldInt5").toInt(), 9);
    }

    // A mobile typed in groups is taken and stored plain, when adding and
    // when editing a contact an import stored with hyphens.
    void mobileInGroupsIsSavedPlain()
    {
        QPointer<TfrmClientInfo> add = open(ClientEditMode::Add);
        type(add, "edtClientName", QStringLiteral("甲"));
        type(add, "edtClientTel", QStringLiteral("138 0013 8002"));
        child<QPushButton>(add, "btnSave")->click();
        QTRY_VERIFY(add.isNull());
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("添加客户信息成功！")});
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE MobilePhone = '13800138002' AND "
                                        "ClientName = '甲'")),
                 1);

        // Drops the message of the first half; the check after the edit expects exactly one.
        DialogScript::clearShown();
        const qint64 id = f.addContact(-1, QStringLiteral("乙"), QStringLiteral("139-0013-9002"));
        QPointer<TfrmClientInfo> edit = open(ClientEditMode::Edit, id);
        QCOMPARE(text(edit, "edtClientTel"), QStringLiteral("139-0013-9002")); // shown as stored
        // Just the remark is changed. The mobile must come out plain all the same, so it is
        // cleaned on every save and not when the box is edited.
        type(edit, "edtRemark", QStringLiteral("老客户"));
        child<QPushButton>(edit, "btnSave")->click();
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("添加客户信息成功！")});
        QCOMPARE(stored(id, "MobilePhone").toString(), QStringLiteral("13900139002"));
        QCOMPARE(stored(id, "Remark").toString(), QStringLiteral("老客户"));
    }

    void editOfAContactNoLongerThere()
    {
        const qint64 id = f.addContact(-1, QStringLiteral("甲"), QStringLiteral("13800138000"));
        QPointer<TfrmClientInfo> window = open(ClientEditMode::Edit, id);
        QCOMPARE(text(window, "edtClientName"), QStringLiteral("甲"));
        // Removes the contact behind the open window, as a deletion elsewhere in the program
        // would.
        f.db().exec(QStringLiteral("DELETE FROM MYN_ClientInfo"));
        window->btnSaveClick();
        // The text comes from the function that maps save results to messages, so the case checks
        // the result and not the wording.
        QCOMPARE(f.messageTexts(), QStringList{ClientSaveResultMessage(ClientSaveResult::NoSuchClient)});
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 0); // nothing added instead
        // Nothing was stored, so a later Cancel has no reason to make the caller fill its grid
        // again.
        QVERIFY(!window->Saved);
        window->close();

        // Opened on a missing contact: the boxes stay as a new window has them.
        showSlot(kDefaultViewName, "CustomFieldInt4", 14);
        window = open(ClientEditMode::Edit, id);
        QCOMPARE(text(window, "edtClientName"), QString());
        // The 0 is the starting value of an integer slot, set when the page is built and not read
        // from a contact.
        QCOMPARE(text(window, "edtCustomFieldInt4"), QStringLiteral("0"));
        // The reset left no groups, so the ungrouped entry is what the list can show.
        QCOMPARE(child<QComboBox>(window, "cbbGroupName")->currentText(), kUngroupedGroupName);
        window->close();
    }

    void contactPageOpensTheEditor()
    {
        f.addContact(0, QStringLiteral("张三"), QStringLiteral("13800138000"));
        ContactWindow w;
        w.page->showRootContacts();
        QCOMPARE(w.model().rowCount(), 1);
        auto *commands = w.page->findChild<ClientEditorCommands *>();
        QVERIFY(commands);

        // "添加": the new contact (filed in "未分组", there being no group) is
        // listed after the fill of the root's contacts with its subgroups.
        w.click(kRootGroupName);
        // The new contact is filed under a subgroup and not at the root itself, so without this
        // choice the grid would list 张三 alone.
        w.control<QRadioButton>("chkDisplayChildGroup")->setChecked(true);
        QString title;
        // trigger() does not return until the modal editor closes, so the work inside has to be
        // queued first. The zero timer fires in the editor's own event loop, when it is the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TfrmClientInfo *>(QApplication::activeModalWidget());
            // If no editor came up the title stays empty, and the comparison after trigger()
            // fails.
            if (!editor)
                return;
            title = editor->windowTitle();
            type(editor, "edtClientName", QStringLiteral("李四"));
            type(editor, "edtClientTel", QStringLiteral("13900139000"));
            editor->btnSaveClick();
        });
        w.window.command(QStringLiteral("mniAdd"))->trigger();
        QCOMPARE(title, QStringLiteral("添加客户信息"));
        QCOMPARE(w.model().rowCount(), 2);
        QVERIFY(w.column(QStringLiteral("ClientName")).contains(QStringLiteral("李四")));

        // "修改" on the current row, then a double click only shows it.
        const int row = int(w.column(QStringLiteral("ClientName")).indexOf(QStringLiteral("张三")));
        // The command acts on the grid's current row. The row is looked up by name because the
        // fill's order is not taken for granted.
        w.grid()->setCurrentIndex(w.model().index(row, 0));
        QString shownName;
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TfrmClientInfo *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            shownName = text(editor, "edtClientName");
            type(editor, "edtClientName", QStringLiteral("张三丰"));
            child<QPushButton>(editor, "btnSave")->click();
        });
        child<QAbstractButton>(&w.window, "btnEditClient")->click();
        QCOMPARE(shownName, QStringLiteral("张三"));
        // The new name is read from the grid, so the page must have filled it again after the
        // accepted edit.
        QVERIFY(w.column(QStringLiteral("ClientName")).contains(QStringLiteral("张三丰")));

        // Starts as a mode the double click must not use, so Browse can only come from an editor
        // that really opened.
        ClientEditMode mode = ClientEditMode::Add;
        QTimer::singleShot(0, this, [&] {
            if (auto *editor = qobject_cast<TfrmClientInfo *>(QApplication::activeModalWidget())) {
                mode = editor->Mode;
                // A modal window left open would keep the call below from returning.
                editor->btnCancelClick();
            }
        });
        commands->grdClientInfoDblClick(row);
        QCOMPARE(mode, ClientEditMode::Browse);
        // Without contacts "修改" and a double click open nothing.
        f.db().exec(QStringLiteral("DELETE FROM MYN_ClientInfo"));
        // The table was emptied with SQL, which the grid does not notice by itself; clicking the
        // group fills it again.
        w.page->tvGroupClick();
        QCOMPARE(w.model().rowCount(), 0);
        // No timer is queued for these two calls: they have to return at once, with no current row
        // to open.
        commands->btnEditClientClick();
        commands->grdClientInfoDblClick(0);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestClientInfo)
#include "TestClientInfo.moc"
