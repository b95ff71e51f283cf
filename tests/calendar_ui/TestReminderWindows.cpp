// The reminders in the real main window with the shared dialogs scripted:
// the popups of the checks, a click on their link, the new day while the
// window runs (driven by the window's clock) and the definition dialog.

#include "contacts_ui/ContactsUiFixture.h"

#include "app/ui/LockSys.h"
#include "calendar/ui/ReminderPart.h"
#include "calendar/ui/WakeDefine.h"
#include "platform/Clock.h"
#include "platform/ui/PopupNotifier.h"
#include "sending/ui/SendSms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

namespace {

// The main window on a clock of the test, with the reminder part.
struct ReminderWindow {
    // The window gets a pointer to this clock. Declared first, the clock is built before the
    // window and destroyed after it, so the order of the members matters.
    FixedClock clock;
    TFrmMain window;
    ReminderPart *part = nullptr;

    // The clock is set before the part is created, so what the part reads while starting already
    // comes from the given time. The popup timeout is set first as well: the tests count popups
    // after waits and rely on 0 leaving them open.
    explicit ReminderWindow(const QDateTime &now) : clock(now)
    {
        window.setClock(&clock);
        window.popupNotifier()->setTimeout(0);
        part = static_cast<ReminderPart *>(CreateReminderPart(window));
    }
    QLabel *dateLine() { return window.findChild<QLabel *>(QStringLiteral("pnlDate")); }
    // "title | text" of every open popup, oldest first.
    QStringList popups()
    {
        QStringList shown;
        for (QWidget *popup : window.popupNotifier()->popups()) {
            // The text is drawn as a link: its words without the markup.
            QString text = popup->findChild<QLabel *>(QStringLiteral("PopupNotifierText"))->text();
            // Tags go first, then the one entity handled here becomes a plain space. Any other
            // entity would stay in the text as written.
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
            shown << popup->findChild<QLabel *>(QStringLiteral("PopupNotifierTitle"))->text() + QStringLiteral(" | ") +
                         text;
        }
        return shown;
    }
};

// The send window a call opens (now or from the event loop right after),
// with the lists it was given.
struct Sent {
    // These defaults are the result when no window appears: not opened, and two empty lists that
    // compare equal to "".
    bool opened = false;
    QString tels, phones;
};
template<typename Call>
Sent sendWindowOf(Call call)
{
    // A modal window opened inside the call blocks it until the window closes. The timer keeps
    // firing in the window's own event loop, finds it as the active modal widget, copies both
    // number lists and rejects it, which lets the call return.
    Sent sent;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        if (auto *send = qobject_cast<TfrmSendSms *>(QApplication::activeModalWidget())) {
            sent.opened = true;
            sent.tels = send->tels().list().numbers().join(QLatin1Char(','));
            sent.phones = send->phones().list().numbers().join(QLatin1Char(','));
            // Numbers not sent: the window asks before it lets them go.
            if (!sent.tels.isEmpty() || !sent.phones.isEmpty())
                DialogScript::queueMsgBoxAnswer(mrYes);
            send->reject();
        }
    });
    // Started before the call, since a blocking call would otherwise never be ended.
    look.start();
    call();
    // Leaves time for a window that opens from the event loop after the call has returned. If none
    // opens, the result keeps its defaults.
    QTest::qWait(50);
    return sent;
}

} // namespace

class TestReminderWindows : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // The birthday is stored as the text given, so a test can choose its spelling. An empty custom
    // date is stored as NULL, not as an empty string.
    void contact(const QString &mobile, const QString &birthday, const QString &customDate = QString())
    {
        f.db().execute(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone, Birthday, CustomFieldDT0) "
                                      "VALUES ('x', ?, ?, ?)"),
                       mobile, birthday, customDate.isEmpty() ? QVariant() : QVariant(customDate));
    }
    // The field is looked up by name and its display row updated by ID. An unknown name makes the
    // subquery NULL, which matches no row, so a misspelt field changes nothing and raises no
    // error.
    void switchOn(const QString &field)
    {
        f.db().execute(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID = "
                                      "(SELECT ID FROM MYN_CustomFields WHERE AFieldName = ?)"),
                       field);
    }
    // Stores one reminder on the first custom date field. With the year ignored, a stored
    // 2000-06-01 comes round on 1 June 2026. A failed QCOMPARE here leaves just this helper; the
    // calling test runs on, already marked as failed.
    void define(bool showSendSms)
    {
        switchOn(QStringLiteral("CustomFieldDT0"));
        WakeDefinition definition;
        definition.caption = QStringLiteral("纪念日");
        definition.fieldName = QStringLiteral("CustomFieldDT0");
        definition.content = QStringLiteral("今天是纪念日");
        definition.ignoreYear = true;
        definition.showSendSms = showSendSms;
        QCOMPARE(AddWakeDefinition(f.db(), definition), WakeDefineResult::Done);
    }

private slots:
    void initTestCase()
    {
        qputenv("MOYUN_TIP_PAGE_URL", ""); // the main window fetches no page
        // If this fails, Qt Test runs none of the test functions.
        QVERIFY(f.setUp());
    }
    void cleanupTestCase() { f.tearDown(); }
    // Runs before each test function and each data row. The birthday switch is a global that one
    // row below turns off, so it must be set back for the tests that expect birthday popups.
    void init()
    {
        f.reset();
        f.db().exec(QStringLiteral("DELETE FROM MYN_WakeDefine"));
        Session::BirthdayRemindOn = true;
    }

    void checksRaiseTheirPopupsOncePerDay_data()
    {
        QTest::addColumn<bool>("birthdaysOn");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QStringList>("sendWindows"); // what a click on each popup opens
        // The title itself ends in two spaces; with the " | " that popups() puts between, three
        // spaces stand before the bar. The 2 counts both contacts of the test.
        const QString birthday = QStringLiteral("生日提醒   | 通讯录中有2个人过生日，需要发送生日祝福吗？");
        const QString custom = QStringLiteral("纪念日   | 今天是纪念日");
        const QString both = QStringLiteral("13800138000,13900139000");
        QTest::newRow("birthdays on") << true << QStringList{birthday, custom} << QStringList{both, QString()};
        QTest::newRow("birthdays off") << false << QStringList{custom} << QStringList{QString()};
    }
    void checksRaiseTheirPopupsOncePerDay()
    {
        QFETCH(bool, birthdaysOn);
        QFETCH(QStringList, popups);
        QFETCH(QStringList, sendWindows);
        // The definition, the contacts and the birthday switch are all in place before the window
        // exists, so its checks find them from the start.
        define(false);
        // The two birthdays are spelt differently, 1990-6-1 and 1991-06-01, and both must count
        // for 1 June. Just the first contact has a custom date.
        contact(QStringLiteral("13800138000"), QStringLiteral("1990-6-1"), QStringLiteral("2000-06-01"));
        contact(QStringLiteral("13900139000"), QStringLiteral("1991-06-01"));
        Session::BirthdayRemindOn = birthdaysOn;
        ReminderWindow w(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        // The timer runs in both rows, also with birthdays switched off.
        QVERIFY(w.part->tmrBirthdayRemind.isActive());
        QCOMPARE(w.part->tmrBirthdayRemind.interval(), 20000);
        QCOMPARE(w.part->tmrWakeDefine.interval(), 30000);
        // The slots are called directly instead of waiting 20 and 30 seconds. The birthday check
        // goes first because the expected popups are listed in that order.
        w.part->tmrBirthdayRemindTimer();
        w.part->tmrWakeDefineTimer();
        // The check stops its own timer once it has run, which keeps it to one run a day.
        QVERIFY(!w.part->tmrBirthdayRemind.isActive());
        QStringList shown = w.popups();
        // The text is a link only where the popup has one; compare it by its words.
        for (QString &popup : shown)
            popup.replace(QRegularExpression(QStringLiteral("<a href=\"[^\"]*\">")),
                          QStringLiteral("<a href=\"link\">"));
        QCOMPARE(shown, popups);
        // The same day again: nothing new.
        w.part->tmrBirthdayRemindTimer();
        w.part->tmrWakeDefineTimer();
        QCOMPARE(w.popups().size(), popups.size());
    }

    // A popup fits its text: one line when short, wrapped at a popup's width when long.
    void popupsFitTheirText()
    {
        ReminderWindow w(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        ReminderNotice notice;
        notice.title = QStringLiteral("纪念日");
        notice.text = QStringLiteral("短");
        w.part->ShowReminderPopup(notice);
        // 255 characters without a single space, so the popup has to wrap inside the text and not
        // at word gaps.
        notice.text = QString(255, QChar(u'长'));
        w.part->ShowReminderPopup(notice);
        // A notice with a title but no text raises no popup, so three calls leave two popups.
        notice.text.clear();
        w.part->ShowReminderPopup(notice);
        const QList<QWidget *> popups = w.window.popupNotifier()->popups();
        QCOMPARE(popups.size(), 2);
        QVERIFY(popups.at(1)->width() <= 500);
        // The short popup is the older one, at index 0. A long text held to 500 pixels in width
        // must grow in height, and more than 50 extra pixels show that it really wrapped.
        QVERIFY(popups.at(1)->height() > popups.at(0)->height() + 50);
    }

    void linkOpensTheSendWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("tels");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<bool>("closesOthers");
        // A reminder target carries two comma-separated lists, one after "Tels:=" and one after
        // "Phones:=". Either may be empty.
        QTest::newRow("reminder") << "Tels:=13800138000,13900139000;Phones:=03712345678" << true
                                  << "13800138000,13900139000"
                                  << "03712345678" << true;
        QTest::newRow("PHS only") << "Tels:=;Phones:=03712345678" << true << ""
                                  << "03712345678" << true;
        // With both lists empty no send window opens, yet the popups are closed as for any other
        // reminder link.
        QTest::newRow("no numbers") << "Tels:=;Phones:=" << false << ""
                                    << "" << true;
        // This target has no lists: the send window opens empty and the other popup stays.
        QTest::newRow("festival") << "sendsms" << true << ""
                                  << "" << false;
        // An unknown target opens no send window and leaves the other popup alone.
        QTest::newRow("something else") << "http://example.com" << false << ""
                                        << "" << false;
    }
    void linkOpensTheSendWindow()
    {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        QFETCH(QString, tels);
        QFETCH(QString, phones);
        QFETCH(bool, closesOthers);
        ReminderWindow w(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        // A second popup without a target, there to show whether the click closes more than the
        // popup clicked.
        w.window.popupNotifier()->showPopup(QStringLiteral("a"), QStringLiteral("b"), QSize(200, 99), QString());
        QWidget *popup =
            w.window.popupNotifier()->showPopup(QStringLiteral("c"), QStringLiteral("d"), QSize(200, 99), target);
        const Sent sent = sendWindowOf([&] { PopupNotifier::clickLink(popup); });
        QCOMPARE(sent.opened, opened);
        QCOMPARE(sent.tels, tels);
        QCOMPARE(sent.phones, phones);
        // Two popups are open before the click, so 0 means both were closed and 1 means one is
        // left.
        QCOMPARE(w.window.popupNotifier()->popups().size(), closesOthers ? 0 : 1);
    }

    // A click under the lock opens nothing until the window is back.
    void clickWhileLockedWaitsForTheUnlock()
    {
        ReminderWindow w(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        const QString target = QStringLiteral("Tels:=13800138000;Phones:=");
        {
            // The lock is never shown: that the object exists is enough to count as locked. The
            // end of this block destroys it and so unlocks.
            TLockSysFrm lock;
            const Sent underLock = sendWindowOf([&] { w.part->MSNPopUpURLClick(target); });
            QVERIFY(!underLock.opened);
            QCOMPARE(w.part->pendingLink(), target);
            // The window being shown is not enough while the lock still exists; the link has to
            // stay pending.
            const Sent stillLocked = sendWindowOf([&] { emit w.window.windowShown(); });
            QVERIFY(!stillLocked.opened);
        }
        // With the lock gone, the same signal now opens the send window with the number of the
        // link kept earlier.
        const Sent unlocked = sendWindowOf([&] { emit w.window.windowShown(); });
        QVERIFY(unlocked.opened);
        QCOMPARE(unlocked.tels, QStringLiteral("13800138000"));
        // The link is used up, so showing the window again does not open it a second time.
        QVERIFY(w.part->pendingLink().isEmpty());
    }

    // Past midnight the date line and the festival popups are the new
    // day's, and the checks run again for it.
    void aNewDayWhileRunning()
    {
        contact(QStringLiteral("13800138000"), QStringLiteral("1990-01-25"));
        // Starts one second before midnight on the day before the contact's birthday, so the first
        // check finds no birthday and the check after midnight finds one.
        ReminderWindow w(QDateTime(QDate(2020, 1, 24), QTime(23, 59, 59)));
        w.window.show();
        // The date line is filled some time after show(), so this polls instead of checking once.
        QTRY_VERIFY(w.dateLine()->text().startsWith(QStringLiteral("2020年1月24日")));
        QVERIFY(w.dateLine()->text().contains(QStringLiteral("除夕")));
        w.part->tmrBirthdayRemindTimer();
        QCOMPARE(w.popups().size(), 1); // 除夕; no birthday today
        // Created after the window is up, so the count covers just the day changes that follow.
        QSignalSpy changed(&w.window, &TFrmMain::dayChanged);

        w.clock.set(QDateTime(QDate(2020, 1, 25), QTime(0, 0, 1)));
        // Setting the clock emits nothing here; the window has to notice the new date by itself
        // while the event loop runs. The checks below do not poll, so date line, popup and timers
        // must be up to date by the time the signal has been seen.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.constFirst().constFirst().toDate(), QDate(2020, 1, 25));
        QVERIFY(w.dateLine()->text().startsWith(QStringLiteral("2020年1月25日")));
        QVERIFY(w.dateLine()->text().contains(QStringLiteral("春节")));
        QCOMPARE(w.popups().size(), 2);
        QVERIFY(w.popups().last().contains(QStringLiteral("今天是 春节")));
        // The check before midnight stopped this timer, as it does after each run. The new day has
        // to start it again, or the birthday of the 25th would never be announced.
        QVERIFY(w.part->tmrBirthdayRemind.isActive());
        QVERIFY(w.part->tmrWakeDefine.isActive());
        w.part->tmrBirthdayRemindTimer();
        // Three popups by now: the festival of the 24th, the festival of the 25th and the
        // birthday.
        QCOMPARE(w.popups().size(), 3);
        QVERIFY(w.popups().last().contains(QStringLiteral("通讯录中有1个人过生日")));

        // The clock ticks on within the day: nothing more.
        w.clock.set(QDateTime(QDate(2020, 1, 25), QTime(0, 0, 3)));
        // Real time for the window to look at its clock again. A signal sent on every look, and
        // not just on a new date, would raise the count above 1.
        QTest::qWait(1200);
        QCOMPARE(changed.count(), 1);
        // Waking from suspend days later is a new day too.
        w.clock.set(QDateTime(QDate(2020, 2, 8), QTime(7, 30)));
        // The clock jumps 14 days, from 25 January to 8 February, and that counts as one change:
        // the count goes from 1 to 2. Day 1 of the lunar year plus 14 is day 15, the festival
        // expected in the date line.
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(w.dateLine()->text().contains(QStringLiteral("元宵节")));
        w.window.hide();
    }

    void definitionDialog()
    {
        // The fields are switched on before the dialog is built, and its lists then offer exactly
        // these two.
        switchOn(QStringLiteral("CustomFieldDT0"));
        switchOn(QStringLiteral("CustomFieldDT1"));
        auto *dialog = new TfrmWakeDefine;
        auto *captions = dialog->findChild<QComboBox *>(QStringLiteral("cbbAFieldCaption"));
        auto *names = dialog->findChild<QComboBox *>(QStringLiteral("cbbAFieldName"));
        auto *content = dialog->findChild<QPlainTextEdit *>(QStringLiteral("mmoRemindContent"));
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("GrdInfo"));
        QCOMPARE(captions->count(), 2);
        // The dialog is never shown, so isVisible() would be false for every child. isVisibleTo()
        // asks whether the box would show if the dialog did.
        QVERIFY(!names->isVisibleTo(dialog));
        // The two boxes run in step: choosing the second caption selects the second field name in
        // the hidden box.
        captions->setCurrentIndex(1);
        QCOMPARE(names->currentText(), QStringLiteral("CustomFieldDT1"));

        // The content is still empty, so this add ends in a warning.
        dialog->btnAddClick();
        QCOMPARE(DialogScript::last().text, QStringLiteral("请输入提醒内容！"));
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
        // The spaces around the text are there to be trimmed; the grid is compared without them
        // below.
        content->setPlainText(QStringLiteral(" 合同到期 "));
        dialog->findChild<QCheckBox *>(QStringLiteral("CRboxIgnoreYear"))->setChecked(true);
        dialog->findChild<QCheckBox *>(QStringLiteral("CRboxShowSendSms"))->setChecked(true);
        // Clicked through the button this time, which also tests that the button is connected to
        // the slot.
        dialog->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        QCOMPARE(grid->rowCount(), 1);
        // The columns are caption, text, ignore year, ignore month and send window. Ignore month
        // was left unchecked, hence the one 否 between two 是.
        const QStringList cells{grid->item(0, 0)->text(), grid->item(0, 1)->text(), grid->item(0, 2)->text(),
                                grid->item(0, 3)->text(), grid->item(0, 4)->text()};
        QCOMPARE(cells, (QStringList{QStringLiteral("自定义日期2"), QStringLiteral("合同到期"), QStringLiteral("是"),
                                     QStringLiteral("否"), QStringLiteral("是")}));
        // Added: the inputs are cleared for the next one.
        QCOMPARE(content->toPlainText(), QString());
        // The message of QVERIFY2 names the box that is still checked, which a plain check in a
        // loop would not tell.
        for (const char *flag : {"CRboxIgnoreYear", "CRboxIgnoreMonth", "CRboxShowSendSms"})
            QVERIFY2(!dialog->findChild<QCheckBox *>(QString::fromLatin1(flag))->isChecked(), flag);

        // The same field again, with other flags and text: refused, and the
        // inputs stay to be corrected.
        content->setPlainText(QStringLiteral("另一个"));
        dialog->findChild<QCheckBox *>(QStringLiteral("CRboxIgnoreMonth"))->setChecked(true);
        dialog->btnAddClick();
        QCOMPARE(DialogScript::last().text, QStringLiteral("选择的提醒字段已存在！"));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(content->toPlainText(), QStringLiteral("另一个"));
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("CRboxIgnoreMonth"))->isChecked());

        // Delete asks first; Cancel keeps it.
        DialogScript::queueMsgBoxAnswer(mrCancel);
        // The answer has to be queued before the click, because the question is asked and answered
        // within it.
        dialog->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(DialogScript::last().text, QStringLiteral("您确定要删除所选的自定义提醒？"));
        QCOMPARE(grid->rowCount(), 1);
        DialogScript::queueMsgBoxAnswer(mrOk);
        dialog->btnDeleteClick();
        QCOMPARE(grid->rowCount(), 0);
        // The row must be gone from the table as well as from the grid.
        QCOMPARE(f.db().queryValue(QStringLiteral("SELECT count(*) FROM MYN_WakeDefine")).toInt(), 0);
        delete dialog;

        // Without a date field switched on there is nothing to choose: the
        // message says where one is switched on.
        f.reset();
        auto *empty = new TfrmWakeDefine;
        // Text is filled in so that the missing field, and not missing text, is what the message
        // reports.
        empty->findChild<QPlainTextEdit *>(QStringLiteral("mmoRemindContent"))->setPlainText(QStringLiteral("x"));
        empty->btnAddClick();
        QCOMPARE(DialogScript::last().text,
                 QStringLiteral("没有可用的自定义日期字段：请先在“通讯录 → 自定义字段管理”中启用一个日期字段。"));
        delete empty;
    }

    void menuItemOpensTheDialog()
    {
        ReminderWindow w(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        QAction *item = w.window.command(QStringLiteral("mniWakeDefine"));
        QVERIFY(item->isEnabled());
        QString caption;
        // trigger() does not return while the modal dialog is open. The shot queued beforehand
        // runs in the dialog's event loop, reads the title and closes it. If no such dialog opens,
        // the caption stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<TfrmWakeDefine *>(QApplication::activeModalWidget())) {
                caption = dialog->windowTitle();
                dialog->reject();
            }
        });
        item->trigger();
        QCOMPARE(caption, QStringLiteral("自定义字段提醒设置"));
    }
};

// Creates a QApplication, which the windows and dialogs of these tests need.
QTEST_MAIN(TestReminderWindows)
#include "TestReminderWindows.moc"
