// The personalised message window with the shared dialogs scripted and the
// simulator over TCP: the insert menu, the preview of the copies, the send,
// a long copy stopping it, and the main window's commands that open it.

#include "GatewaySimulator.h"
#include "support/ScratchHome.h"

#include "sending/Mailboxes.h"
#include "sending/RecipientList.h"
#include "sending/ui/SmsPreview.h"
#include "templates/ui/SelfhoodSms.h"
#include "templates/ui/TemplatesUi.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ClientPick.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactPage.h"
#include "gateway/BCS_API.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Drives the window through its named controls and public methods, then checks three places: the
// scripted message boxes, the box tables and the simulator's journal. One database module, one
// simulator and one scratch home serve the whole run, while init() empties the tables and refills
// Session before each test. Modal windows block the call that opens them, so a test queues a zero
// timer first and does its work from inside the window's event loop. The timer code has to close
// the window, or the test would not get control back.
class TestSelfhoodSmsWindow : public QObject
{
    Q_OBJECT

    ScratchHome *m_home = nullptr;
    // Created in initTestCase() and deleted before m_home in cleanupTestCase(), so db() can be
    // used only between those two.
    TDMMYN *m_dm = nullptr;
    GatewaySimulator m_sim;

    Database &db() { return m_dm->ADOConnection(); }
    static QList<ShownDialog> messages() { return DialogScript::shown(ShownDialog::MessageBox); }
    // An empty string when no box was shown, so a failing check reports a mismatch instead of
    // calling last() on an empty list.
    static QString lastMessage() { return messages().isEmpty() ? QString() : messages().last().text; }
    // Reads one column of a box in ID order, so comparisons check the order of filing as well as
    // the values. The column and table names are pasted into the SQL because identifiers cannot be
    // bound; callers pass literals.
    QStringList column(Box box, const char *name)
    {
        QStringList values;
        Statement query = db().prepare(QStringLiteral("select ") + QString::fromLatin1(name) +
                                       QStringLiteral(" from ") + boxInfo(box).table + QStringLiteral(" order by ID"));
        while (query.step())
            values.append(query.text(0));
        return values;
    }
    // Writes the row directly, leaving the number as given. MobilePhone takes landline style
    // numbers too, such as 03712345678, and the window is expected to sort the two kinds into its
    // lists.
    void addContact(const QString &name, const QString &mobile, const QString &remark = QString(), int group = 0)
    {
        db().execute(
            QStringLiteral("INSERT INTO MYN_ClientInfo(GroupID,ClientName,MobilePhone,Remark) VALUES(?,?,?,?)"), group,
            name, mobile, remark);
    }
    // The main window's contact page and personalised message commands.
    static ContactPage *attachParts(TFrmMain &main)
    {
        // The cast is unchecked: it relies on CreateContactPage() returning a ContactPage. Tests
        // call this before they look up the popup and toolbar commands by name.
        auto *page = static_cast<ContactPage *>(CreateContactPage(main));
        CreatePersonalSmsPart(main);
        return page;
    }
    int addGroup(const QString &name)
    {
        db().execute(QStringLiteral("INSERT INTO MYN_GroupInfo(GroupName,ParentID) VALUES(?,0)"), name);
        // Read straight after the insert, because a later insert on the same connection would
        // replace the id.
        return int(db().lastInsertId());
    }
    // The tree shows the groups again, and the named one is the current node.
    static void selectGroup(TFrmMain &main, ContactPage *page, const QString &name)
    {
        // Groups are inserted by SQL behind the page's back, so the tree is reloaded before the
        // search. The recursive match finds a group at any depth. A failed QVERIFY marks the test
        // as failed but returns from this helper only.
        page->LoadGroupTree();
        const QList<QTreeWidgetItem *> nodes = main.groupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!nodes.isEmpty());
        main.groupTree()->setCurrentItem(nodes.first());
    }
    // Looks a control up by object name and type. A failed lookup leaves the name in the log,
    // which identifies the control before the null result is used.
    template<typename T>
    static T *child(QObject *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no control" << name;
        return found;
    }
    void screenshot(QWidget *window, const QString &name)
    {
        // Grows the window to its size hint where that is larger and does not shrink it.
        window->resize(window->sizeHint().expandedTo(window->size()));
        const QString file = m_home->file(name + QStringLiteral(".png"));
        QVERIFY(window->grab().save(file));
        // The picture goes to the scratch home in any case; with this variable set, a copy is kept
        // in that directory as well.
        const QString keep = qEnvironmentVariable("MOYUN_SCREENSHOTS");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            // QFile::copy() does not overwrite, so the picture of an earlier run has to go first.
            QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
            QFile::copy(file, keep + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // What the next personalised window opened modally holds; it is then
    // closed (the question about the unsent numbers answered Yes).
    struct Opened {
        // Stays false when no window came up, which tells that case apart from a window with empty
        // lists.
        bool opened = false;
        QStringList tels;
        QStringList phones;
    };
    // Call this before the command that opens the window: the timer fires inside the window's
    // modal loop. If another window or none is active by then, the result is left untouched.
    void inspectNextWindow(Opened *opened)
    {
        QTimer::singleShot(0, this, [opened] {
            auto *window = qobject_cast<TfrmSelfhoodSms *>(QApplication::activeModalWidget());
            if (!window)
                return;
            opened->opened = true;
            opened->tels = window->tels().list().numbers();
            opened->phones = window->phones().list().numbers();
            // Queued before reject(), which asks its question during the call.
            DialogScript::queueMsgBoxAnswer(mrYes);
            window->reject();
        });
    }

private slots:
    // The order matters: the simulator's port is known only once it has started, and the scratch
    // home, the gateway variable and the scripted dialogs are in place before the database module
    // is created and opened.
    void initTestCase()
    {
        QVERIFY(m_sim.start());
        qputenv("MOYUN_GATEWAY", QStringLiteral("127.0.0.1:%1").arg(m_sim.port()).toLatin1());
        m_home = new ScratchHome();
        DialogScript::enable();
        m_dm = new TDMMYN;
        QVERIFY(m_dm->OpenDatabase());
        TBCS_API &api = *m_dm->BCS_API();
        // The address is also set on the API object itself, so its calls reach the simulator.
        api.Host = GatewaySimulator::host();
        api.Port = m_sim.port();
        api.ReadTimeoutMs = 3000;
    }
    // Takes things down in reverse: the module goes before the scripted dialogs are turned off and
    // the home is deleted.
    void cleanupTestCase()
    {
        delete m_dm;
        DialogScript::disable();
        delete m_home;
    }
    void init()
    {
        // Walks the boxes by index, so a box added within kBoxCount is emptied without a change
        // here.
        for (int i = 0; i < kBoxCount; ++i)
            db().exec(QStringLiteral("DELETE FROM ") + boxInfo(Box(i)).table);
        db().exec(QStringLiteral("DELETE FROM MYN_ViceTableRecord; DELETE FROM MYN_PageState; "
                                 "DELETE FROM MYN_ClientInfo; DELETE FROM MYN_GroupInfo"));
        SimAccount alice;
        alice.name = QStringLiteral("alice");
        alice.password = QStringLiteral("secret");
        alice.balancePoints = 100000000;
        m_sim.addAccount(alice);
        // The journal and the list of shown dialogs start empty, so lastMessage() and the
        // submitted texts belong to the running test.
        m_sim.clearJournal();
        DialogScript::clearShown();
        // Session is filled by hand instead of by a login; name and password have to match the
        // simulator's account for a send to be accepted.
        Session::LoginName = alice.name;
        Session::LoginPassword = alice.password;
        Session::IsOnline = true;
        // The window's label turns these points into messages at ten points each: 10000000 points
        // show as 1000000 messages.
        Session::BalancePoints = 10000000;
        Session::MobilePageChars = 70;
        // Set again for each test because aLongCopyStopsTheSendAndKeepsTheRest() lowers it to 20.
        Session::LongSmsMaxChars = 500;
        Session::LongSmsFeeChars = 67;
        Session::CurrentViewName = QStringLiteral("默认显示列表");
    }

    // Three numbers go in, two have a contact. The insert menu builds the text, the preview shows
    // two copies, and its send button delivers them and closes the window as accepted.
    void previewThenSendEachContactItsCopy()
    {
        addContact(QStringLiteral("李明"), QStringLiteral("13900000001"));
        addContact(QStringLiteral("张三"), QStringLiteral("03712345678"));
        TfrmSelfhoodSms window;
        window.InitialTels = QStringLiteral("13900000001,13900000002"); // the second has no contact
        window.InitialPhones = QStringLiteral("03712345678");
        window.show();
        QCOMPARE(child<QLabel>(&window, "lblTelsDisplay")->text(), QStringLiteral("手机号码 共2个 选择2个"));
        QCOMPARE(child<QLabel>(&window, "lblHint")->text(), QStringLiteral("个性短信一次最多发送500条！"));
        QVERIFY(child<QLabel>(&window, "lblDisplay")->text().contains(QStringLiteral("可发短信1000000条")));

        // The insert menu: basic fields, then custom ones; an item inserts its placeholder at the caret.
        auto *memo = child<QPlainTextEdit>(&window, "mmoSmsContent");
        memo->setPlainText(QStringLiteral("您好，！"));
        // textCursor() returns a copy, so the moved caret takes effect only after setTextCursor().
        // Position 3 lies after the comma, before the exclamation mark.
        QTextCursor caret = memo->textCursor();
        caret.setPosition(3);
        memo->setTextCursor(caret);
        QAction *basic = child<QAction>(window.fieldMenu(), "mniBaseField");
        QVERIFY(basic && basic->menu());
        QCOMPARE(basic->menu()->actions().constFirst()->text(), QStringLiteral("客户姓名"));
        // The action's text is what the user sees in the placeholder, while its data holds the
        // database column.
        QCOMPARE(basic->menu()->actions().constFirst()->data().toString(), QStringLiteral("ClientName"));
        basic->menu()->actions().constFirst()->trigger();
        QCOMPARE(memo->toPlainText(), QStringLiteral("您好，<%客户姓名%>！"));
        // The placeholder counts as typed: 3 characters before it, 8 for the placeholder with its
        // marks, and 1 after it make 12.
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容12字，手机1条，小灵通1条。"));
        screenshot(&window, QStringLiteral("SelfhoodSms"));

        // The preview shows each copy and what the send takes; confirming it sends.
        QStringList pages;
        QString note;
        // Queued before the preview opens, since btnSmsPreviewClick() returns only when the
        // preview has closed. The captured locals stay alive for that time.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<TfrmSmsPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            for (int row = 0; row < preview->rowCount(); ++row)
                pages.append(preview->pageText(row));
            note = preview->note();
            screenshot(preview, QStringLiteral("SelfhoodSmsPreview"));
            // Ends the preview's modal loop and starts the send, so everything has to be read from
            // the preview before this click.
            preview->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
        });
        window.btnSmsPreviewClick();
        QCOMPARE(pages, QStringList({QStringLiteral("您好，李明！"), QStringLiteral("您好，张三！")}));
        QVERIFY2(note.contains(QStringLiteral("另有1个号码没有联系人")), qPrintable(note));
        // The number without a contact is not charged: one mobile and one landline copy make 2
        // messages, at ten points each 20.
        QVERIFY2(note.contains(QStringLiteral("实际发送手机1条、小灵通1条，计费2条，约扣20点")), qPrintable(note));
        QVERIFY2(lastMessage().startsWith(QStringLiteral("本次共发送短信 2 条，成功 2 条")), qPrintable(lastMessage()));
        QVERIFY(lastMessage().contains(QStringLiteral("没有联系人记录的 1 个号码没有发送。")));
        QCOMPARE(column(Box::Sent, "ClientName"), QStringList({QStringLiteral("李明"), QStringLiteral("张三")}));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // The copies are built one contact at a time, so an overlong one is met after earlier ones
    // have gone out. With a limit of 20, the first copy has 2 + 1 = 3 characters and is sent, the
    // second has 2 + 30 = 32 and stops the run, and the third, though short, is not tried.
    void aLongCopyStopsTheSendAndKeepsTheRest()
    {
        // Lowered before the window is created; init() restores it for the next test.
        Session::LongSmsMaxChars = 20;
        addContact(QStringLiteral("甲"), QStringLiteral("13900000001"), QStringLiteral("短"));
        addContact(QStringLiteral("乙"), QStringLiteral("13900000002"), QString(30, QChar(0x957f)));
        addContact(QStringLiteral("丙"), QStringLiteral("13900000003"), QStringLiteral("短"));
        TfrmSelfhoodSms window;
        window.InitialTels = QStringLiteral("13900000001,13900000002,13900000003");
        window.show();
        // Switches to long message mode, whose limit is the one the expected message quotes.
        child<QCheckBox>(&window, "checkBox_longsmsgx")->setChecked(true);
        child<QPlainTextEdit>(&window, "mmoSmsContent")->setPlainText(QStringLiteral("通知<%备注%>"));
        window.btnSendSmsClick();
        QCOMPARE(messages().size(), 1);
        QVERIFY2(lastMessage().startsWith(QStringLiteral("长短信模式发送 总长度不能大于20字！")),
                 qPrintable(lastMessage()));
        QCOMPARE(messages().constLast().kind, int(MsgKind::Confirmation));
        QCOMPARE(column(Box::Sent, "MobilePhone"), QStringList({QStringLiteral("13900000001")}));
        // What was sent left the list; the window stays open with the rest.
        QCOMPARE(window.tels().list().numbers(),
                 QStringList({QStringLiteral("13900000002"), QStringLiteral("13900000003")}));
        QVERIFY(window.isVisible());
        // Together with the shortened list this shows that a stopped send does not count as
        // finished.
        QVERIFY(window.result() != int(QDialog::Accepted));
    }

    // Contacts stored with their numbers in groups: the group popup lists
    // the plain numbers, and the send finds each contact for its copy.
    void contactsStoredInGroupsGetTheirCopies()
    {
        TFrmMain main;
        ContactPage *page = attachParts(main);
        const int group = addGroup(QStringLiteral("客户"));
        // Both numbers are stored with separators, a hyphen and a space, while the lists are
        // expected to hold bare digits. The send therefore has to match the bare number to the
        // stored form to find the name.
        addContact(QStringLiteral("甲"), QStringLiteral("139-0000-0001"), QString(), group);
        addContact(QStringLiteral("乙"), QStringLiteral("0371 2345678"), QString(), group);
        selectGroup(main, page, QStringLiteral("客户"));

        Opened opened;
        // Does more than inspectNextWindow(): it reads the lists, fills in the text and sends from
        // within the modal loop. A successful send closes the window, and trigger() below returns.
        QTimer::singleShot(0, this, [&] {
            auto *window = qobject_cast<TfrmSelfhoodSms *>(QApplication::activeModalWidget());
            if (!window)
                return;
            opened.opened = true;
            opened.tels = window->tels().list().numbers();
            opened.phones = window->phones().list().numbers();
            child<QPlainTextEdit>(window, "mmoSmsContent")->setPlainText(QStringLiteral("<%客户姓名%>您好"));
            window->btnSendSmsClick();
            if (window->isVisible()) { // not sent as it should be: close it all the same
                DialogScript::queueMsgBoxAnswer(mrYes);
                window->reject();
            }
        });
        child<QAction>(&main, "mniGroupSelfhoodSms")->trigger();
        QVERIFY(opened.opened);
        QCOMPARE(opened.tels, QStringList{QStringLiteral("13900000001")});
        QCOMPARE(opened.phones, QStringList{QStringLiteral("03712345678")});
        QVERIFY2(lastMessage().startsWith(QStringLiteral("本次共发送短信 2 条，成功 2 条")), qPrintable(lastMessage()));
        QCOMPARE(column(Box::Sent, "SmsContent"), QStringList({QStringLiteral("甲您好"), QStringLiteral("乙您好")}));
        QCOMPARE(column(Box::Sent, "MobilePhone"),
                 QStringList({QStringLiteral("13900000001"), QStringLiteral("03712345678")}));
        // The gateway got each copy.
        QStringList submitted;
        // The journal holds other commands besides sends, so entries are picked by their prefix.
        // Two separate entries show that the personalised texts were not merged into one request.
        for (const SimJournalEntry &entry : m_sim.journal())
            if (entry.command.startsWith(QLatin1String("Send")))
                submitted.append(entry.fields.value(QStringLiteral("content")).toString());
        QCOMPARE(submitted, QStringList({QStringLiteral("甲您好"), QStringLiteral("乙您好")}));
    }

    void mainWindowCommandsOpenIt()
    {
        TFrmMain main;
        ContactPage *page = attachParts(main);
        const int group = addGroup(QStringLiteral("客户"));
        addContact(QStringLiteral("甲"), QStringLiteral("13900000001"), QString(), group);
        addContact(QStringLiteral("乙"), QStringLiteral("03712345678"), QString(), group);
        // Shares its number with the first contact, so three contacts give one mobile and one
        // landline number.
        addContact(QStringLiteral("丙"), QStringLiteral("13900000001"), QString(), group); // a repeat
        selectGroup(main, page, QStringLiteral("客户"));

        // The group popup: the group's contacts, all selected, their numbers split by kind.
        Opened opened;
        inspectNextWindow(&opened);
        child<QAction>(&main, "mniGroupSelfhoodSms")->trigger();
        QVERIFY(opened.opened);
        QCOMPARE(opened.tels, QStringList({QStringLiteral("13900000001")}));
        QCOMPARE(opened.phones, QStringList({QStringLiteral("03712345678")}));

        // The toolbar: empty lists.
        opened = {};
        inspectNextWindow(&opened);
        child<QAction>(&main, "btnSelfhoodSms")->trigger();
        QVERIFY(opened.opened);
        QVERIFY(opened.tels.isEmpty() && opened.phones.isEmpty());

        // More than 500 selected contacts: a warning, and no window.
        {
            // One transaction commits the 500 inserts together instead of one by one.
            Transaction transaction(db());
            // With the three contacts above the group now has 503, just past the limit of 500.
            for (int i = 0; i < 500; ++i)
                addContact(QStringLiteral("客户"), QString::number(13800000000LL + i), QString(), group);
            transaction.commit();
        }
        // Earlier boxes are dropped, so the last message must come from this command.
        DialogScript::clearShown();
        opened = {};
        inspectNextWindow(&opened);
        child<QAction>(&main, "mniGroupSelfhoodSms")->trigger();
        QVERIFY(!opened.opened);
        QCOMPARE(lastMessage(), PickLimitWarning());
    }
};

// QTEST_MAIN provides the QApplication that real widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSelfhoodSmsWindow)
#include "TestSelfhoodSmsWindow.moc"
