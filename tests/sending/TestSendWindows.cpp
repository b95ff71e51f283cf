// The sending windows with the data module's dialogs scripted and the
// simulator over TCP: the send window's lists, labels, checks, import,
// preview and send; the message page of the main window (box counts,
// clearing, export, resend, popups); the record viewer. Each window is also
// rendered to a PNG in the test's folder (MOYUN_SCREENSHOTS keeps copies).

#include "SendingFixture.h"

#include "sending/OptOut.h"
#include "sending/PageStates.h"
#include "sending/ui/OptOutList.h"
#include "sending/ui/SendSms.h"
#include "sending/ui/SmsManagePage.h"
#include "sending/ui/SmsPreview.h"
#include "sending/ui/SmsRecordView.h"

#include "app/Session.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "platform/ConfigKeys.h"
#include "platform/TextCodec.h"
#include "platform/db/WindowedTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

// Exercises the sending windows end to end in one process: real window objects, a real database in
// a scratch folder and a gateway simulator reached over TCP. Control runs from a click or command
// through the send or resend code to the simulator, and the checks read back the texts on screen,
// the rows in the boxes and the simulator's journal. Answers to dialogs have to be queued before
// the action that asks for them, since that action returns only when it is finished. Steps that
// belong in the middle of a send or a modal dialog are therefore started from timers. The data
// module, the simulator and the static Session values are shared by all tests, so init() puts
// tables, account, journal and session back before each one.
class TestSendWindows : public QObject
{
    Q_OBJECT

    ScratchHome *m_home = nullptr;
    // Owned here: created in initTestCase() and deleted in cleanupTestCase(). db() and the helpers
    // built on it dereference this pointer without a check, so they can be used only between those
    // two calls.
    TDMMYN *m_dm = nullptr;
    GatewaySimulator m_sim;
    const QString m_account = QStringLiteral("alice");
    const QString m_password = QStringLiteral("secret");

    Database &db() { return m_dm->ADOConnection(); }
    qint64 rows(Box box) { return BoxRowCount(db(), box); }
    // The recipients of all boxes lie in one table, tied to their box row only by ViceTableSign.
    // The count is therefore a sum over the boxes: after clearing a failed box with 2, 3 and 1
    // recipients beside a sent row with 4, it must be 4.
    qint64 recipients()
    {
        return db().queryValue(QStringLiteral("select count(*) from MYN_ViceTableRecord")).toLongLong();
    }
    QList<ShownDialog> messages() { return DialogScript::shown(ShownDialog::MessageBox); }
    QString lastMessage() { return messages().isEmpty() ? QString() : messages().last().text; }
    // Counts the requests that reached the simulator, not messages: a request carries one page of
    // text for one batch of numbers. Commands that do not begin with "Send", such as ReceiveSms,
    // are left out. init() clears the journal, so the count starts from 0 in each test and each
    // data row.
    int submits()
    {
        int count = 0;
        for (const SimJournalEntry &entry : m_sim.journal())
            count += entry.command.startsWith(QLatin1String("Send")) ? 1 : 0;
        return count;
    }
    // Files a box row directly in the database, together with count recipients taken from
    // MobileNumbers(count). An empty sign is stored as NULL and gets no recipients. Signs have to
    // differ between rows, because the sign is the only link from a recipient to its row.
    void fileRow(Box box, int count, const QString &text, const QString &sendTime, const QString &sign)
    {
        db().execute(QStringLiteral("INSERT INTO ") + boxInfo(box).table +
                         QStringLiteral("(ArticleCount,SmsContent,SendTime,ViceTableSign) VALUES(?,?,?,?)"),
                     count, text, sendTime, sign.isEmpty() ? QVariant() : QVariant(sign));
        Transaction transaction(db());
        // One prepared statement serves all recipients. It is reset after each execution so that
        // the next number can be bound and inserted, and the transaction around it makes one
        // commit of up to several hundred rows.
        Statement insert =
            db().prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
        if (!sign.isEmpty())
            for (const QString &number : MobileNumbers(count)) {
                insert.bind(1, sign).bind(2, number);
                insert.exec();
                insert.reset();
            }
        transaction.commit();
    }
    // Looks a control up by type and object name among all descendants of the window. If the name
    // or type does not match, the result is null and the warning tells which name was asked for;
    // callers use the pointer at once, so that log line is the clue when a control is renamed.
    template<typename T>
    T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no control" << name;
        return found;
    }
    // Renders the window without a screen capture. The size only grows: sizeHint() is combined
    // with the current size by expandedTo(), so a window a test has enlarged keeps its width. A
    // failing QVERIFY in here leaves this helper, while the calling test runs on.
    void screenshot(QWidget *window, const QString &name)
    {
        window->resize(window->sizeHint().expandedTo(window->size()));
        const QString file = m_home->file(name + QStringLiteral(".png"));
        QVERIFY(window->grab().save(file));
        const QString keep = qEnvironmentVariable("MOYUN_SCREENSHOTS");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            // QFile::copy() does not overwrite an existing file, so the picture kept from an
            // earlier run has to be removed first.
            QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
            QFile::copy(file, keep + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Puts the session into the state after a login without asking the gateway. Tests that need
    // other values change them after init() and before they build the window. BalancePoints is the
    // client's own figure; the simulator keeps a separate balance for the account, and only that
    // one is charged.
    void online()
    {
        Session::LoginName = m_account;
        Session::LoginPassword = m_password;
        Session::IsOnline = true;
        Session::BalancePoints = 10000000;
        Session::MobilePageChars = 70;
        Session::LongSmsMaxChars = 500;
        Session::LongSmsFeeChars = 67;
    }
    // A send window on the stack (not freed when it closes) with its lists and text, shown.
    void open(TfrmSendSms &window, const QString &tels, const QString &text)
    {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // The initial lists and text are set before show(): by the time show() returns, the window
        // has filled its lists from them and its labels already give the counts.
        window.InitialTels = tels;
        window.InitialContent = text;
        window.show();
    }
    // Runs action from the event loop of a send once the gateway holds its first request.
    void onceTheGatewayHoldsARequest(QTimer &poll, const std::function<void()> &action)
    {
        // The timer is stopped before the action runs, because an action may let events through
        // and would otherwise be started again. The condition needs an empty journal at the start,
        // which init() provides. The action is copied into the closure, while the timer is held by
        // reference and must live until the send returns.
        connect(&poll, &QTimer::timeout, this, [this, &poll, action] {
            if (m_sim.journalSize() > 0) {
                poll.stop();
                action();
            }
        });
        poll.start(10);
    }
    // Relies on the tree's layout: one root item whose children stand in the order of the Box
    // values, so the numeric value of a box is also its child index.
    QTreeWidgetItem *boxNode(TFrmMain &window, Box box) { return window.boxTree()->topLevelItem(0)->child(int(box)); }

private slots:
    void initTestCase()
    {
        // The order matters here. The simulator's port is known only once it is started, the
        // environment variable and the scratch folder have to be in place before the data module
        // is built and opens its database, and the dialog script is enabled first so that no real
        // dialog can block the run.
        QVERIFY(m_sim.start());
        qputenv("MOYUN_GATEWAY", QStringLiteral("127.0.0.1:%1").arg(m_sim.port()).toLatin1());
        m_home = new ScratchHome();
        DialogScript::enable();
        m_dm = new TDMMYN;
        QVERIFY(m_dm->OpenDatabase());
        SharedGatewayForTests();
    }
    // Points the data module's gateway object at the simulator. As it is a private slot, QtTest
    // also runs it as a test of its own; it then assigns the same values a second time, which
    // changes nothing.
    void SharedGatewayForTests()
    {
        TBCS_API &api = *m_dm->BCS_API();
        api.Host = GatewaySimulator::host();
        api.Port = m_sim.port();
        // Three seconds bound the wait for an answer. A test that changes this value has to put it
        // back, because the gateway object is shared and init() does not touch it.
        api.ReadTimeoutMs = 3000;
    }
    void cleanupTestCase()
    {
        // The data module goes first, so that it is gone before the scratch folder is taken down
        // under it.
        delete m_dm;
        DialogScript::disable();
        delete m_home;
    }
    // Runs before each test function and before each row of a data-driven one. It empties the
    // boxes, recipients, page states and opt-outs, and adds the account again under the same name,
    // which gives it back its password and full balance.
    void init()
    {
        for (int i = 0; i < kBoxCount; ++i)
            db().exec(QStringLiteral("DELETE FROM ") + boxInfo(Box(i)).table);
        db().exec(QStringLiteral("DELETE FROM MYN_ViceTableRecord"));
        db().exec(QStringLiteral("DELETE FROM MYN_PageState"));
        db().exec(QStringLiteral("DELETE FROM MYN_OptOut"));
        SimAccount alice;
        alice.name = m_account;
        alice.password = m_password;
        alice.balancePoints = 100000000;
        m_sim.addAccount(alice);
        m_sim.clearJournal();
        DialogScript::clearShown();
        online();
        // The word list written by checksShowTheirMessages() would otherwise make later tests
        // refuse texts that contain one of its words.
        QFile::remove(m_home->file(QStringLiteral("blackdict.txt")));
    }

    void typedNumbersGoToTheirList()
    {
        TfrmSendSms window;
        window.show();
        QApplication::setActiveWindow(&window);
        // Key events go to QApplication::focusWidget(), which is null until the window is active,
        // so the test waits for activation before it types anything.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *edit = child<QLineEdit>(&window, "edtAddTelNo");
        QCOMPARE(QApplication::focusWidget(), edit);
        // Typed one after the other, each ended with Enter: the box keeps the
        // focus, so the next number goes into it again. A refused one says
        // why and stays in the box, selected, to be typed over.
        const QString notANumber = QStringLiteral("”不是手机号码或小灵通号码，没有添加：手机号码为11位数字，"
                                                  "小灵通号码为区号加号码，共11或12位数字。");
        // The entries build on each other and their order must be kept. "13800138000" is refused
        // at its second appearance because the first entry, with its spaces cut off, put it in the
        // list. The duplicate message names the number without its separators, while the "not a
        // number" message quotes the text exactly as typed.
        const struct {
            const char *typed;
            QString refusal; // empty: taken
        } entries[] = {
            {" 13800138000 ", QString()},
            {"03712345678", QString()},
            {"hello", QStringLiteral("“hello") + notANumber},
            {"13800138000", QStringLiteral("号码 13800138000 已在手机号码列表中。")},
            {"03712345678", QStringLiteral("号码 03712345678 已在小灵通号码列表中。")},
            {"14000000000", QStringLiteral("“14000000000") + notANumber},
            // Pasted in groups from an address book: taken without the breaks.
            {"138 0013 8002", QString()},
            {"138-0013-8002", QStringLiteral("号码 13800138002 已在手机号码列表中。")},
            {"138　0013　8003", QString()},
            {"0371-2345679", QString()},
            {"138 0013 800a", QStringLiteral("“138 0013 800a") + notANumber},
            {"", QString()},
        };
        for (const auto &entry : entries) {
            // Clears the record of shown dialogs, so that an empty message list below speaks for
            // this entry alone.
            DialogScript::clearShown();
            // The table holds UTF-8. For the entry with full-width spaces toLatin1() yields "?" in
            // their place, the comparison with the raw bytes fails, and the text is inserted in
            // one piece; keyClicks() is used for the plain ASCII entries.
            const QString typed = QString::fromUtf8(entry.typed);
            // Other entries type over the selected text of a refused one, but an empty entry types
            // nothing. Without clear() the refused "138 0013 800a" would still be in the box when
            // Enter is pressed.
            if (typed.isEmpty())
                edit->clear();
            // Typed key by key; text beyond ASCII comes in as a paste would bring it.
            if (typed.toLatin1() == entry.typed)
                QTest::keyClicks(QApplication::focusWidget(), typed);
            else
                edit->insert(typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), edit);
            if (entry.refusal.isEmpty()) {
                QVERIFY(messages().isEmpty());
                QVERIFY(edit->text().isEmpty());
                continue;
            }
            QCOMPARE(lastMessage(), entry.refusal);
            QCOMPARE(messages().last().kind, int(MsgKind::Warning));
            QCOMPARE(edit->text(), typed);
            QCOMPARE(edit->selectedText(), edit->text());
        }
        // The last number goes in by the button instead of Enter, to show that both ways lead to
        // the same list and that the focus returns to the box either way.
        edit->setText(QStringLiteral("13900139000"));
        QTest::mouseClick(child<QPushButton>(&window, "btnAddTelNo"), Qt::LeftButton);
        QCOMPARE(window.tels().list().numbers(),
                 QStringList({QStringLiteral("13900139000"), QStringLiteral("13800138003"),
                              QStringLiteral("13800138002"), QStringLiteral("13800138000")})); // at the top
        // "0371-2345679" is stored as the eleven digits 03712345679, above the one typed before
        // it. Refused entries left nothing behind in either list.
        QCOMPARE(window.phones().list().numbers(),
                 QStringList({QStringLiteral("03712345679"), QStringLiteral("03712345678")}));
        // Numbers are ticked as they are added, so total and selection agree: four mobile numbers
        // and two PHS numbers were taken out of the entries above.
        QCOMPARE(child<QLabel>(&window, "lblTelsDisplay")->text(), QStringLiteral("手机号码 共4个 选择4个"));
        QCOMPARE(child<QLabel>(&window, "lblPhonesDisplay")->text(), QStringLiteral("小灵通号码 共2个 选择2个"));
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(window.isVisible()); // Enter never closed the window
    }

    // Walks the window by real Tab presses and compares the object names met on the way with a
    // fixed list. A control that is added, moved or newly enabled changes the walk, and the list
    // has to be changed with it.
    void keyboardWalksTheWindowInItsVisualOrder()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(3).join(QLatin1Char(','));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The stops Tab visits, from the number box round to it again:
        // top to bottom, left column first (disabled controls are skipped).
        QStringList expected;
        // 24 different stops, with the number box named again at the end to prove that the walk
        // closes into a ring.
        for (const char *name : {"edtAddTelNo",    "btnAddTelNo",    "btnInsertTelsAndPhones",
                                 "lstTels",        "lblTelsAll",     "lblTelsNone",
                                 "lblTelsInvert",  "btnTelsClear",   "lstPhones",
                                 "lblPhonesAll",   "lblPhonesNone",  "lblPhonesInvert",
                                 "btnPhonesClear", "mmoSmsContent",  "ChkUsePage",
                                 "cbbSmsConPage",  "bsSkinButton12", "CheckBoxTimeSms",
                                 "edtSendDate",    "edtSendTime",    "checkBox_longsms",
                                 "btnSmsPreview",  "btnSendSms",     "bsSkinButton6",
                                 "edtAddTelNo"})
            expected.append(QString::fromLatin1(name));
        QStringList visited{QApplication::focusWidget()->objectName()};
        // The limit of 60 presses ends the loop if the focus gets stuck. It is well above the 24
        // steps of the ring because the date and time boxes use up several presses while the name
        // stays the same.
        for (int i = 0; i < 60 && visited.size() < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString now = QApplication::focusWidget()->objectName();
            if (now != visited.last()) // a date or time box takes one Tab per field
                visited.append(now);
        }
        QCOMPARE(visited, expected);

        // One Tab reaches a list link, and Enter follows it.
        emit child<QLabel>(&window, "lblTelsNone")->linkActivated(QStringLiteral("none"));
        // Nothing is ticked at this point, so the count of 3 after Enter can only come from the
        // link that was followed.
        child<QWidget>(&window, "lstTels")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lblTelsAll"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.tels().ticked(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lblTelsNone"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.tels().ticked(), 0);
        // Shift+Tab back onto a link, and Enter follows that one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lblTelsAll"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.tels().ticked(), 3);
        QVERIFY(window.isVisible());
    }

    // Shrinks the window to its own minimum and compares every named, visible label, button, combo
    // box and line edit with the size it asks for. It fails when a fixed size or a tight layout
    // gives a control less room than its text needs, and the message names the control with both
    // sizes.
    void smallestWindowShowsEveryText()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(3).join(QLatin1Char(','));
        window.InitialContent = QString(150, QChar(0x4f60));
        window.show();
        window.resize(1, 1); // as small as the window lets itself be made
        // Lets the pending layout and resize events run, so that the sizes read below are the
        // final ones.
        QCoreApplication::processEvents();
        const QList<QWidget *> controls = window.findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (!control->isVisible() || control->objectName().isEmpty() ||
                !(qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control) ||
                  qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control)))
                continue;
            // The minimum size hint is computed from the control's current font and text, so the
            // check follows the font of the machine and needs no pixel values of its own.
            const QSize needed = control->minimumSizeHint();
            QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
                     qPrintable(control->objectName() + QStringLiteral(" is cut: %1x%2 of %3x%4")
                                                            .arg(control->width())
                                                            .arg(control->height())
                                                            .arg(needed.width())
                                                            .arg(needed.height())));
        }
    }

    void numberBoxHintIsNotCutUnderALargerSkinFont()
    {
        // The style sheet belongs to the application, not to the window. It is saved here and put
        // back at the end, and the inner block destroys the window before that.
        const QString skin = qApp->styleSheet();
        qApp->setStyleSheet(
            QStringLiteral("QWidget { font-size: 12pt; } QLineEdit { padding: 3px 5px; border: 2px solid #1c3f95; }"));
        {
            TfrmSendSms window;
            window.show();
            window.resize(1, 1);
            QCoreApplication::processEvents();
            auto *box = window.findChild<QLineEdit *>(QStringLiteral("edtAddTelNo"));
            // Measured with the box's own font, which is already the 12pt one of the sheet.
            // Border, padding and margin take 2 * (2 + 5 + 2) = 18 pixels of the width, and the
            // hint has to fit into the rest.
            const int textWidth = box->fontMetrics().horizontalAdvance(box->placeholderText());
            // Inside: 2px border and 5px padding on each side, 2px of the box's own margin.
            QVERIFY2(box->width() - 2 * (2 + 5 + 2) >= textWidth,
                     qPrintable(QStringLiteral("%1 for %2").arg(box->width()).arg(textWidth)));
        }
        qApp->setStyleSheet(skin);
    }

    // Follows one label through each list action, with five numbers so that every step gives a
    // different count: 5, 0, 1, 4 and 5 again. The label has to follow changes made through the
    // model as well as those made by the links.
    void listActionsKeepTheCounts()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(5).join(QLatin1Char(','));
        window.InitialPhones = QStringLiteral("03712345678,03712345679");
        window.show();
        auto *label = child<QLabel>(&window, "lblTelsDisplay");
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择5个"));
        emit child<QLabel>(&window, "lblTelsNone")->linkActivated(QStringLiteral("none"));
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择0个"));
        // Setting the check state through the model is what a click on the tick box does. With row
        // 1 ticked alone, inverting gives 5 - 1 = 4 ticks and leaves exactly this row without one.
        window.tels().setData(window.tels().index(1), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择1个"));
        emit child<QLabel>(&window, "lblTelsInvert")->linkActivated(QStringLiteral("invert"));
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择4个"));
        QVERIFY(!window.tels().list().isTicked(1));
        emit child<QLabel>(&window, "lblTelsAll")->linkActivated(QStringLiteral("all"));
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择5个"));
        QTest::mouseClick(child<QPushButton>(&window, "btnPhonesClear"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&window, "lblPhonesDisplay")->text(), QStringLiteral("小灵通号码 共0个 选择0个"));
        QCOMPARE(label->text(), QStringLiteral("手机号码 共5个 选择5个")); // each list its own counter
    }

    // Checks the page and message counts on texts placed just over or at a page limit. The mobile
    // limit comes from the session (70), the PHS limit is 58.
    void countersFollowTheText()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(3).join(QLatin1Char(','));
        window.InitialPhones = QStringLiteral("03712345678");
        window.show();
        QCOMPARE(child<QLabel>(&window, "lblSmsFeeInfo")->text(),
                 QStringLiteral("手机号码接收字数：70字\n小灵通号码接收字数：58字"));
        QCOMPARE(child<QLabel>(&window, "lbl_longsmstip")->text(),
                 QStringLiteral("(长短信总长度500字，每67字计1条短信费用)"));
        // The leading space is not counted, so 71 characters remain. That is one more than a
        // mobile page of 70 holds and also above 58, hence two pages for each kind: 3 numbers x 2
        // = 6 and 1 number x 2 = 2, together 8 messages.
        child<QPlainTextEdit>(&window, "mmoSmsContent")->setPlainText(QStringLiteral(" ") + QString(71, QChar(0x5b57)));
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容71字，手机2条，小灵通2条。"));
        QCOMPARE(child<QLabel>(&window, "lblSmsCountDisplay")->text(),
                 QStringLiteral("共记8条短信：手机6条　小灵通2条"));
        // Characters as the user sees them: an emoji is one, and 70 of them fill one mobile page.
        child<QPlainTextEdit>(&window, "mmoSmsContent")->setPlainText(QStringLiteral("你好😀明天见"));
        // The text has seven UTF-16 units because the emoji takes two of them; the label has to
        // say six.
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容6字，手机1条，小灵通1条。"));
        // 140 UTF-16 units that count as 70 characters. They just fill one mobile page, while the
        // PHS limit of 58 makes two pages of them. Counting units would give two mobile pages.
        child<QPlainTextEdit>(&window, "mmoSmsContent")->setPlainText(QStringLiteral("😀").repeated(70));
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容70字，手机1条，小灵通2条。"));
        // Offline the characters are still counted but the pages are given as 0. The flag is a
        // plain static value that notifies nobody, so the labels change only with the next change
        // of the text.
        Session::IsOnline = false;
        child<QPlainTextEdit>(&window, "mmoSmsContent")->setPlainText(QStringLiteral("abc"));
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容3字，手机0条，小灵通0条。"));
        screenshot(&window, QStringLiteral("SendSms"));
    }

    void longModeNeedsALimit()
    {
        // A maximum of 0 means the account has no long messages, and the option must then be
        // disabled. The value is set before the window is built because the window takes it over
        // when it opens.
        Session::LongSmsMaxChars = 0;
        TfrmSendSms window;
        window.show();
        QVERIFY(!child<QCheckBox>(&window, "checkBox_longsms")->isEnabled());
        // The buttons of windows that are not part of this program yet.
        for (const char *name : {"btnOpenSmsLibrary", "btnSavetoLibrary", "bsSkinButton5"})
            QVERIFY2(!child<QWidget>(&window, name)->isEnabled(), name);
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("mniExcelInsert"))->isEnabled());
    }

    // The text of 150 characters makes three pages of at most 70, and 2500 numbers are split into
    // batches of 1000, 1000 and 500. Each page of each batch is one request and one box row, so
    // there are 3 x 3 = 9 of both.
    void sendOf2500NumbersInThreePages()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(2500).join(QLatin1Char(','));
        window.InitialContent = QString(150, QChar(0x4f60));
        window.show();
        // The call returns when the whole send is over, with all its dialogs answered by the
        // script, so the results can be checked straight after it.
        window.btnSendSmsClick();
        // The first line of the summary mixes two units: 2500 counts numbers, while the 7500
        // successes count pages (2500 x 3). The second line gives both by name.
        QCOMPARE(lastMessage(), QStringLiteral("本次共发送短信 2500 条，成功 7500 条，失败 0 条。扣费7500条。\n"
                                               "发送号码 2500 个，短信 7500 页：成功 7500 页，失败 0 页。"));
        QCOMPARE(messages().last().kind, 2);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(submits(), 9);
        QCOMPARE(rows(Box::Sent), 9);
        // A row leaves the outbox once the gateway has answered for it, so nothing may remain here
        // after a complete send.
        QCOMPARE(rows(Box::Out), 0);
        // The progress dialog walked the list to its end.
        const QList<ShownDialog> progress = DialogScript::shown(ShownDialog::Progress);
        QVERIFY(!progress.isEmpty());
        // Progress is measured in numbers, so it ends at 2500 and not at the 7500 pages.
        QCOMPARE(progress.last().result, 2500);
    }

    void summaryTellsNumbersPagesChargeAndRefusals_data()
    {
        QTest::addColumn<int>("numbers");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<int>("forceResult"); // -1: the gateway's own answer
        QTest::addColumn<qint64>("pointsCharged");
        QTest::addColumn<QString>("summary");
        // 36 numbers x 3 pages are 108 messages, and at 10 points each the gateway takes 1080
        // points.
        QTest::newRow("36 numbers, 3 pages")
            << 36 << 150 << false << -1 << qint64(1080)
            << QStringLiteral("本次共发送短信 36 条，成功 108 条，失败 0 条。扣费108条。\n"
                              "发送号码 36 个，短信 108 页：成功 108 页，失败 0 页。");
        // In long mode the text goes out as one page per number, so 10 pages are reported. The
        // charge counts units of 67 characters: 150 characters are 3 units, 10 x 3 = 30 messages,
        // or 300 points.
        QTest::newRow("long message charged by 67 characters")
            << 10 << 150 << true << -1 << qint64(300)
            << QStringLiteral("本次共发送短信 10 条，成功 10 条，失败 0 条。扣费30条。\n"
                              "发送号码 10 个，短信 10 页：成功 10 页，失败 0 页。\n"
                              "长短信按字数计费：成功的 10 页共扣费 30 条。");
        // The simulator is made to answer with 103 whatever the balance is. Nothing may be
        // charged, and the summary adds the reason with its code and the number of pages it hit.
        QTest::newRow("refused for want of balance")
            << 5 << 20 << false << 103 << qint64(0)
            << QStringLiteral("本次共发送短信 5 条，成功 0 条，失败 5 条。扣费0条。\n"
                              "发送号码 5 个，短信 5 页：成功 0 页，失败 5 页。\n"
                              "失败原因：提交短信余额不足（代码 103） 5 页。");
    }
    void summaryTellsNumbersPagesChargeAndRefusals()
    {
        QFETCH(int, numbers);
        QFETCH(int, length);
        QFETCH(bool, longMode);
        QFETCH(int, forceResult);
        QFETCH(qint64, pointsCharged);
        QFETCH(QString, summary);
        // -1 leaves the account without a forced answer. Any other value becomes the result of
        // every submission on this account.
        if (forceResult >= 0) {
            SimFaults faults;
            faults.forceResult = forceResult;
            m_sim.setAccountFaults(m_account, faults);
        }
        // Read from the simulator, so the comparison at the end checks what the gateway really
        // took and not what the client worked out for its summary.
        const qint64 before = m_sim.account(m_account)->balancePoints;
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(numbers).join(QLatin1Char(','));
        window.InitialContent = QString(length, QChar(0x4f60));
        window.show();
        // The box can be ticked only because online() allows long messages with a maximum of 500
        // characters. It is set after show(), as a user would do it.
        child<QCheckBox>(&window, "checkBox_longsms")->setChecked(longMode);
        window.btnSendSmsClick();
        QCOMPARE(lastMessage(), summary);
        // The charge the summary names is the gateway's: 10 points a message.
        QCOMPARE(before - m_sim.account(m_account)->balancePoints, pointsCharged);
    }

    // With no page length from the gateway the window falls back to 70 and says so in its label.
    // The 150 characters then make three mobile pages, and the send has to split the text the same
    // way: ten numbers are one batch, so three requests.
    void withoutAPageLengthTheWindowSaysSoAndCountsBy70()
    {
        Session::MobilePageChars = 0; // the fee query failed or gave 0
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(10).join(QLatin1Char(','));
        window.InitialContent = QString(150, QChar(0x4e2d));
        window.show();
        QCOMPARE(child<QLabel>(&window, "lblSmsFeeInfo")->text(),
                 QStringLiteral("手机号码接收字数：70字（网关未给出每条字数，按70字分条）\n小灵通号码接收字数：58字"));
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容150字，手机3条，小灵通3条。"));
        screenshot(&window, QStringLiteral("send-window-no-page-length"));
        window.btnSendSmsClick();
        QCOMPARE(submits(), 3);
        QCOMPARE(rows(Box::Sent), 3);
    }

    void loginFromTheSendWindowCountsThePagesAgain()
    {
        // Offline, the window knows no page length; the login the send
        // offers brings the account's (50 characters), and the balance
        // check and the window count by it.
        SimAccount alice;
        // Adding the account under its existing name replaces its values, here with a page length
        // of 50 and a small balance, which the login below then brings into the session.
        alice.name = m_account;
        alice.password = m_password;
        alice.pageChars = 50;
        alice.balancePoints = 250; // 10 numbers x 3 pages x 10 points would be 300
        m_sim.addAccount(alice);
        Session::IsOnline = false;
        // The values set by online() have to go too. Otherwise the page length of 70 would still
        // be there and the test could not tell whether the login delivered the new one.
        Session::ResetAccountValues();
        TFrmMain main;
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(10).join(QLatin1Char(','));
        // 140 characters tell the two page lengths apart. At 70 they would be 2 pages and 10 x 2 x
        // 10 = 200 points, which the balance of 250 covers; at 50 they are 3 pages and 300 points,
        // which it does not.
        window.InitialContent = QString(140, QChar(0x4e2d));
        window.show();
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容140字，手机0条，小灵通0条。"));
        QTimer poll;
        // The login dialog runs modally inside btnSendSmsClick(), so only a timer can reach it.
        // Ticks before the dialog is up do nothing, and the timer is stopped before the click so
        // that the login is not filled in twice.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *login = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            poll.stop();
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(m_account);
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(m_password);
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        poll.start(20);
        window.btnSendSmsClick();
        QVERIFY(Session::IsOnline);
        QCOMPARE(Session::MobilePageChars, 50);
        QCOMPARE(child<QLabel>(&window, "lblSmsFeeInfo")->text(),
                 QStringLiteral("手机号码接收字数：50字\n小灵通号码接收字数：58字"));
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容140字，手机3条，小灵通3条。"));
        // The refusal proves that the balance check ran after the login and with the new page
        // length. It came before the first submission, so the journal holds no send.
        QCOMPARE(lastMessage(), QStringLiteral("账号余额不足，请联系客服充值！"));
        QCOMPARE(submits(), 0);
    }

    void checksShowTheirMessages_data()
    {
        QTest::addColumn<QString>("tels");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("no numbers") << QString() << QStringLiteral("x") << QStringLiteral("请导入手机号！") << 3;
        // Two spaces count as no text at all.
        QTest::newRow("empty text") << QStringLiteral("13800138000") << QStringLiteral("  ")
                                    << QStringLiteral("请输入短信内容！") << 3;
        // The word is found inside a longer one, and the message names the entry of the word list
        // that matched, not the whole text.
        QTest::newRow("forbidden word") << QStringLiteral("13800138000") << QStringLiteral("开发票")
                                        << QStringLiteral("内容有非法字符【发票】") << 0;
        // 200 numbers x 1 page x 10 points = 2000 points, one more than the 1999 the test leaves
        // in the session. The other rows have at most one number, so the balance cannot be what
        // stops them.
        QTest::newRow("balance") << MobileNumbers(200).join(QLatin1Char(',')) << QStringLiteral("x")
                                 << QStringLiteral("账号余额不足，请联系客服充值！") << 2;
    }
    // Each row breaks one rule and has to end in that rule's message, with no request made and the
    // window ready for another try. The word file and the low balance are set up for all rows
    // alike.
    void checksShowTheirMessages()
    {
        QFETCH(QString, tels);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFile words(m_home->file(QStringLiteral("blackdict.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        // The word list is a GBK file with one word to a line. It has to be written before the
        // send, which checks the text against it.
        words.write(TextCodec::toGbk(QStringLiteral("赌\r\n发票\r\n")));
        words.close();
        Session::BalancePoints = 1999;
        TfrmSendSms window;
        window.InitialTels = tels;
        window.InitialContent = text;
        window.show();
        window.btnSendSmsClick();
        QCOMPARE(lastMessage(), message);
        QCOMPARE(messages().last().kind, kind);
        QVERIFY(window.isVisible()); // the window stays open
        QCOMPARE(submits(), 0);
        // The send button has to be usable again after a refusal, or the user could not correct
        // the input and send from the same window.
        QVERIFY(child<QPushButton>(&window, "btnSendSms")->isEnabled());
    }

    void lossyTextIsAskedAboutBeforeSending()
    {
        TfrmSendSms window;
        window.InitialTels = QStringLiteral("13800138000,13900139000");
        window.InitialContent = QStringLiteral("周末愉快😀");
        window.show();
        // The question is asked inside the click handler, so its answer has to be waiting before
        // the call. With No, the question stays the only dialog: no summary follows, and both
        // numbers keep their ticks.
        DialogScript::queueMsgBoxAnswer(mrNo);
        window.btnSendSmsClick();
        QCOMPARE(messages().size(), 1); // the question only
        QCOMPARE(messages().first().text,
                 QStringLiteral("短信内容中的字符【😀】无法通过短信发送，手机上会显示为“?”。是否仍然发送？"));
        QCOMPARE(messages().first().buttons, MsgButtons::YesNo);
        QCOMPARE(submits(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(window.tels().list().tickedCount(), 2);
    }

    void optedOutNumbersAreMarkedAndLeftOut()
    {
        // The number has to be on the list before the window opens, because the window marks its
        // entries from it.
        QVERIFY(AddOptOut(db(), QStringLiteral("13900139000"), QStringLiteral("2025-01-01 00:00:00")));
        TfrmSendSms window;
        window.InitialTels = QStringLiteral("13800138000,13900139000");
        window.InitialContent = QStringLiteral("新品上市");
        window.show();
        auto *list = child<QListView>(&window, "lstTels");
        // Numbers given at opening keep their order, unlike typed ones, which go to the top. Row 1
        // is therefore the opted-out number and row 0 the one that stays.
        const QModelIndex kept = list->model()->index(0, 0);
        const QModelIndex left = list->model()->index(1, 0);
        QVERIFY(list->model()->data(kept, Qt::ToolTipRole).isNull());
        QCOMPARE(list->model()->data(left, Qt::ToolTipRole).toString(),
                 QStringLiteral("这个号码已退订，发送时不会发给它。"));
        QVERIFY(list->model()->data(left, Qt::FontRole).value<QFont>().strikeOut());
        // The opted-out number is still in the window's list, yet the send skips it: one request
        // for one number, and the summary accounts for the other one.
        window.btnSendSmsClick();
        QCOMPARE(submits(), 1);
        QVERIFY2(lastMessage().startsWith(QStringLiteral("本次共发送短信 1 条，成功 1 条")), qPrintable(lastMessage()));
        QVERIFY(lastMessage().contains(QStringLiteral("已退订的 1 个号码没有发送。")));
    }

    // The hint counts in the pages like the text: 67 characters and "回T退订" are two pages.
    void optOutHintIsCountedAndSent()
    {
        // The flag lives in the configuration and outlasts the window. It is switched off directly
        // after the send, ahead of the checks on the result, so that later tests count their texts
        // without the hint.
        QVERIFY(Config::setFlag(ConfigKey::OptOutHint, true));
        TfrmSendSms window;
        window.InitialTels = QStringLiteral("13800138000");
        // 67 characters plus the 4 of the hint are 71, one more than a page of 70 holds. Without
        // the hint this text would be a single page.
        window.InitialContent = QString(67, QChar(0x4f60));
        window.show();
        QCOMPARE(child<QLabel>(&window, "lblSmsConDisplay")->text(),
                 QStringLiteral("短信内容71字，手机2条，小灵通2条。"));
        window.btnSendSmsClick();
        QVERIFY(Config::setFlag(ConfigKey::OptOutHint, false));
        QCOMPARE(submits(), 2);
        // Takes only the last two submissions, whatever the account's list held before this send.
        // Their contents are joined before comparing, so the check does not depend on where the
        // page break falls.
        const QList<SimSubmission> pages = m_sim.submissions(m_account).mid(m_sim.submissions(m_account).size() - 2);
        QCOMPARE(pages.at(0).content + pages.at(1).content, QString(67, QChar(0x4f60)) + QStringLiteral("回T退订"));
    }

    // Takes the list through adding, importing, exporting and removing, with a count after each
    // part: 1 at the start, 3 after two accepted additions, 4 after the import and 3 after one
    // removal.
    void optOutListWindow()
    {
        QVERIFY(AddOptOut(db(), QStringLiteral("13800000001"), QStringLiteral("2025-01-01 00:00:00")));
        TfrmOptOutList window;
        QCOMPARE(window.entries().size(), size_t(1));

        // Prefix and separators are stripped before a number is stored or compared. This entry is
        // kept as 13800000002, so the two later spellings of the same number are reported as
        // already listed, each quoted as it was entered.
        DialogScript::queueInput(QStringLiteral("+8613800000002"));
        window.btnAddClick();
        DialogScript::queueInput(QStringLiteral("你好"));
        window.btnAddClick();
        QCOMPARE(lastMessage(), QStringLiteral("“你好”不是手机或小灵通号码。"));
        DialogScript::queueInput(QStringLiteral("8613800000002")); // listed just now, written otherwise
        window.btnAddClick();
        QCOMPARE(lastMessage(), QStringLiteral("“8613800000002”已在退订名单中。"));
        DialogScript::queueInput(QStringLiteral("+86 138-0000-0002")); // and in groups, as address books write it
        window.btnAddClick();
        QCOMPARE(lastMessage(), QStringLiteral("“+86 138-0000-0002”已在退订名单中。"));
        DialogScript::queueInput(QStringLiteral("138 0000 0005"));
        window.btnAddClick();
        QVERIFY(LoadOptOutNumbers(db()).contains(QStringLiteral("13800000005")));
        QCOMPARE(window.entries().size(), size_t(3));

        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line for each outcome of an import: a new number, one that is already listed, and a
        // line that is no number. Only the first adds an entry.
        file.write("13800000003\n13800000001\nxyz\n");
        file.close();
        DialogScript::queueOpenFileName(in);
        window.btnImportClick();
        QCOMPARE(lastMessage(), QStringLiteral("导入完成：加入名单 1 个号码，已在名单中 1 个，不是号码的行 1 行。"));
        QCOMPARE(window.entries().size(), size_t(4));

        const QString out = dir.filePath(QStringLiteral("out.txt"));
        DialogScript::queueSaveFileName(out);
        window.btnExportClick();
        QCOMPARE(lastMessage(), QStringLiteral("导出完成，共4个号码。"));
        QFile exported(out);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Four line ends for four numbers: every line is ended with CR LF, the last one too, and
        // there is no heading line.
        QCOMPARE(exported.readAll().count("\r\n"), 4);

        // Taking numbers off asks first; Cancel keeps them.
        int first = -1;
        // The row is looked up by its number, so the test does not depend on how the window sorts
        // its entries.
        for (int row = 0; row < int(window.entries().size()); ++row)
            if (window.entries().at(size_t(row)).number == QLatin1String("13800000001"))
                first = row;
        window.selectRows({first});
        DialogScript::queueMsgBoxAnswer(mrCancel);
        window.btnRemoveClick();
        QCOMPARE(window.entries().size(), size_t(4));
        // The selection is made afresh before the second try, so the removal does not depend on
        // what a cancelled one leaves selected.
        window.selectRows({first});
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.btnRemoveClick();
        QCOMPARE(window.entries().size(), size_t(3));
        QVERIFY(!LoadOptOutNumbers(db()).contains(QStringLiteral("13800000001")));
    }

    void offlineStopsWithoutAMessage()
    {
        // The online check offers the login dialog; cancelled, the send stops
        // without a message.
        Session::IsOnline = false;
        TfrmSendSms window;
        window.InitialTels = QStringLiteral("13800138000");
        window.InitialContent = QStringLiteral("hi");
        window.show();
        // Needed as a check of its own: a send that simply stopped offline, without offering the
        // login, would also leave no message and no request.
        bool loginOffered = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *login = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget());
            if (!login)
                return;
            poll.stop();
            loginOffered = true;
            login->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        poll.start(20);
        window.btnSendSmsClick();
        QVERIFY(loginOffered);
        QVERIFY(!Session::IsOnline);
        QVERIFY(messages().isEmpty());
        QCOMPARE(submits(), 0);
    }

    void cancelKeepsWhatWasNotSentInTheWindow_data()
    {
        QTest::addColumn<int>("mobiles");
        QTest::addColumn<int>("cancelAt"); // progress position that cancels
        QTest::addColumn<int>("submitted");
        QTest::addColumn<int>("mobilesLeft");
        // One number is unticked, so 2999 of the 3000 are to be sent. The first batch of 1000 goes
        // out in one request, and 2999 - 1000 = 1999 have to stay ticked.
        QTest::newRow("between batches") << 3000 << 1000 << 1 << 1999;
        // The mobile list's last batch is through: the PHS list must not follow.
        QTest::newRow("before the PHS list") << 3 << 3 << 1 << 0;
    }
    // Cancels a send at a given progress position and checks that every number ends up in one
    // place only: filed as sent, or still in the window. The PHS list comes after the mobile list,
    // so its two numbers must be untouched in both rows.
    void cancelKeepsWhatWasNotSentInTheWindow()
    {
        QFETCH(int, mobiles);
        QFETCH(int, cancelAt);
        QFETCH(int, submitted);
        QFETCH(int, mobilesLeft);
        TfrmSendSms window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.InitialTels = MobileNumbers(mobiles).join(QLatin1Char(','));
        window.InitialPhones = QStringLiteral("03712345678,03712345679");
        window.InitialContent = QStringLiteral("取消测试");
        window.show();
        // One number unticked before the send stays, unticked.
        window.tels().setData(window.tels().index(0), Qt::Unchecked, Qt::CheckStateRole);
        DialogScript::cancelProgressAt(cancelAt);
        window.btnSendSmsClick();
        QCOMPARE(submits(), submitted);
        // Unlike a send that breaks off for lack of a connection, a cancelled one leaves nothing
        // waiting in the outbox: the numbers go back to the window.
        QCOMPARE(rows(Box::Out), 0);
        QVERIFY(lastMessage().startsWith(QStringLiteral("发送已取消。")));
        QVERIFY2(lastMessage().contains(QStringLiteral("未发送的号码仍勾选在窗口中")), qPrintable(lastMessage()));
        // The window stays open with what was not sent, still ticked, and
        // nothing that went out.
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        // The one extra entry is the number that was unticked before the send; in the first row
        // that makes 1999 + 1 = 2000 in total with 1999 ticked.
        QCOMPARE(window.tels().total(), mobilesLeft + 1);
        QCOMPARE(window.tels().ticked(), mobilesLeft);
        QVERIFY(!window.tels().list().isTicked(0));
        QCOMPARE(window.phones().ticked(), 2);
        // Brings all filed recipients back as one comma-separated value and splits it. A number
        // that is in this list and also still ticked would be sent twice on the next click.
        const QStringList sent = db().queryValue(QStringLiteral("select group_concat(MobilePhone) from "
                                                                "MYN_ViceTableRecord"))
                                     .toString()
                                     .split(QLatin1Char(','));
        for (const QString &number : window.tels().list().tickedNumbers())
            QVERIFY2(!sent.contains(number), qPrintable(number));
        QCOMPARE(child<QLabel>(&window, "lblTelsDisplay")->text(),
                 QStringLiteral("手机号码 共%1个 选择%2个").arg(mobilesLeft + 1).arg(mobilesLeft));
    }

    void cancelCutsOffTheRequestWithTheGateway()
    {
        SimFaults silent;
        // The simulator takes the request and does not answer, so the send is stuck waiting when
        // the cancel arrives.
        silent.silent = true;
        m_sim.setAccountFaults(m_account, silent);
        TBCS_API &api = *m_dm->BCS_API();
        // Far longer than the usual 3 seconds, so that the cancel ends the wait and not the
        // timeout. The value is put back right after the send, before any check can leave the test
        // early.
        api.ReadTimeoutMs = 20000;
        TfrmSendSms window;
        // 1200 numbers make a batch of 1000, which is in flight at the cancel, and one of 200,
        // which must not be submitted.
        open(window, MobileNumbers(1200).join(QLatin1Char(',')), QStringLiteral("网关不答"));
        QTimer press; // "取消"
        onceTheGatewayHoldsARequest(press, [this] { m_dm->ProgressDialog().cancel(); });
        window.btnSendSmsClick();
        m_sim.setAccountFaults(m_account, {});
        api.ReadTimeoutMs = 3000;
        QCOMPARE(submits(), 1);
        QCOMPARE(rows(Box::Failed), 0);
        // The gateway may have accepted the request although its answer did not arrive. The row is
        // thus filed neither as sent nor as failed: it stays in the outbox with its result marked
        // unknown, together with its 1000 recipients, and those numbers do not return to the
        // window.
        QCOMPARE(rows(Box::Out), 1);
        QCOMPARE(CountUnknown(db(), Box::Out).rows, 1);
        QVERIFY2(lastMessage().contains(QStringLiteral("取消时正在提交的 1000 条结果未知")), qPrintable(lastMessage()));
        QVERIFY(window.isVisible());
        QCOMPARE(window.tels().ticked(), 200); // the second batch, never submitted
        QCOMPARE(recipients(), 1000);
    }

    void closingAsksBeforeDiscarding_data()
    {
        QTest::addColumn<QString>("tels");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<bool>("closed");
        QTest::newRow("numbers, Esc, no") << QStringLiteral("13800138000") << QString() << "esc" << int(mrNo) << false;
        QTest::newRow("numbers, 关闭, yes")
            << QStringLiteral("13800138000") << QString() << "button" << int(mrYes) << true;
        QTest::newRow("text, frame, no") << QString() << QStringLiteral("草稿") << "frame" << int(mrNo) << false;
        QTest::newRow("text, Esc, yes") << QString() << QStringLiteral("草稿") << "esc" << int(mrYes) << true;
        QTest::newRow("nothing, Esc") << QString() << QString() << "esc" << 0 << true;
    }
    // Closes the window in one of three ways with content that would be lost. The question must
    // come up for numbers as well as for text, with No as its default, and an empty window must
    // close without one.
    void closingAsksBeforeDiscarding()
    {
        QFETCH(QString, tels);
        QFETCH(QString, text);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        TfrmSendSms window;
        open(window, tels, text);
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (answer)
            DialogScript::queueMsgBoxAnswer(answer);
        if (how == QLatin1String("esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            QTest::mouseClick(child<QPushButton>(&window, "bsSkinButton6"), Qt::LeftButton);
        else
            window.close(); // the frame's close, Alt+F4
        QCOMPARE(messages().size(), answer ? 1 : 0);
        if (answer) {
            QCOMPARE(messages().last().buttons, MsgButtons::YesNo);
            QCOMPARE(messages().last().defaultButton, int(mrNo));
        }
        QCOMPARE(window.isVisible(), !closed);
        // A queued answer that nobody took would mean the question was not asked, and would be
        // picked up by the next dialog.
        QCOMPARE(DialogScript::pendingAnswers(), 0);
    }

    void closingDuringASendOffersToCancelIt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes: cancelled") << int(mrYes);
        QTest::newRow("no: the send goes on") << int(mrNo);
    }
    void closingDuringASendOffersToCancelIt()
    {
        QFETCH(int, answer);
        SimFaults slow;
        // The delay keeps each request open for 300 ms, long enough for the 10 ms timer to close
        // the window while the gateway still holds the first one.
        slow.answerDelayMs = 300;
        m_sim.setAccountFaults(m_account, slow);
        TfrmSendSms window;
        // Two batches, 1000 and 500. After Yes the second is not submitted and its 500 numbers
        // stay ticked; after No both go out and the window closes by itself as accepted.
        open(window, MobileNumbers(1500).join(QLatin1Char(',')), QStringLiteral("关窗"));
        QTimer frameClose; // Alt+F4
        onceTheGatewayHoldsARequest(frameClose, [&] {
            DialogScript::queueMsgBoxAnswer(answer);
            window.close();
        });
        window.btnSendSmsClick();
        m_sim.setAccountFaults(m_account, {});
        const QList<ShownDialog> shown = messages();
        // The question comes first in the record and the summary last. Both are read from the one
        // list because the send shows its summary before it returns.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().text, QStringLiteral("正在发送短信，是否取消发送？"));
        QCOMPARE(shown.first().buttons, MsgButtons::YesNo);
        // The progress dialog of the send offered only "取消".
        QVERIFY(!DialogScript::shown(ShownDialog::Progress).isEmpty());
        QVERIFY(!DialogScript::shown(ShownDialog::Progress).last().closeOffered);
        if (answer == mrYes) {
            QVERIFY(window.isVisible());
            QVERIFY(lastMessage().startsWith(QStringLiteral("发送已取消。")));
            QCOMPARE(window.tels().ticked(), 500);
            QCOMPARE(submits(), 1);
        } else {
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(submits(), 2);
            QCOMPARE(rows(Box::Sent), 2);
        }
    }

    void clearingABoxHasCancelAsTheDefault()
    {
        TFrmMain window;
        CreateSmsManagePage(window);
        // Each box has its own clear command. The boxes are empty here, and the question has to
        // come up all the same; the loop clears the record each time, so the count of 1 belongs to
        // that one command.
        const std::pair<Box, const char *> commands[] = {{Box::In, "mniClearInBox"},
                                                         {Box::Draft, "mniClearDraftBox"},
                                                         {Box::Out, "mniClearOutBox"},
                                                         {Box::Sent, "mniClearSentBox"},
                                                         {Box::Failed, "mniClearFailedBox"}};
        for (const auto &[box, command] : commands) {
            window.boxTree()->setCurrentItem(boxNode(window, box));
            DialogScript::clearShown();
            DialogScript::queueMsgBoxAnswer(mrCancel);
            window.command(QString::fromLatin1(command))->trigger();
            QCOMPARE(messages().size(), 1);
            QVERIFY(messages().first().text.startsWith(QStringLiteral("是否确定清空")));
            QCOMPARE(messages().first().defaultButton, int(mrCancel));
        }
    }

    void aGatewayThatCannotBeReachedIsAskedAboutOnce()
    {
        SimFaults refuse;
        // The connection itself fails, so it is certain that the batch did not arrive. It is
        // therefore filed as failed, not as unknown.
        refuse.refuseConnections = true;
        m_sim.setFaults(refuse);
        TfrmSendSms window;
        open(window, MobileNumbers(2500).join(QLatin1Char(',')), QStringLiteral("网关不在"));
        // One answer for one question: after No the send does not try the remaining batches, so it
        // has no reason to ask again.
        DialogScript::queueMsgBoxAnswer(mrNo);
        window.btnSendSmsClick();
        m_sim.setFaults({});
        const QList<ShownDialog> shown = messages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first().text, QStringLiteral("无法连接短信网关，是否继续发送其余号码？"));
        QCOMPARE(shown.first().buttons, MsgButtons::YesNo);
        QVERIFY2(lastMessage().contains(QStringLiteral("未发送的 1500 条留在发信箱中")), qPrintable(lastMessage()));
        // The rest is the outbox's now, not the window's.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // 2500 numbers are batches of 1000, 1000 and 500. The first was tried and failed; the
        // other two, 1500 numbers, stay in the outbox as two rows.
        QCOMPARE(rows(Box::Failed), 1);
        QCOMPARE(rows(Box::Out), 2);
    }

    void importFillsBothLists()
    {
        const QString file = m_home->file(QStringLiteral("numbers.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file opens with a UTF-8 byte order mark, which must not spoil the first number.
        // "3712345678" lacks its leading 0 and is taken as 03712345678. Of the six lines two are
        // reported as left out, the repeated number and "abc"; the blank line is not counted.
        out.write("\xEF\xBB\xBF"
                  "13800138000\r\n3712345678\r\n13800138000\r\nabc\r\n\r\n15912345678\r\n");
        out.close();
        TfrmSendSms window;
        window.show();
        // The import replaces what the lists held: this number must be gone from the result.
        window.tels().assign({QStringLiteral("13000000000")}, true);
        DialogScript::queueOpenFileName(file);
        QVERIFY(window.ImportNumberFile(QStringLiteral("CSV(逗号分隔)(*.csv)|*.csv")));
        QCOMPARE(DialogScript::shown(ShownDialog::OpenFile).last().filter,
                 QStringLiteral("CSV(逗号分隔)(*.csv)|*.csv"));
        QCOMPARE(window.tels().list().numbers(),
                 QStringList({QStringLiteral("13800138000"), QStringLiteral("15912345678")}));
        QCOMPARE(window.phones().list().numbers(), QStringList{QStringLiteral("03712345678")});
        QCOMPARE(window.tels().ticked(), 2);
        QCOMPARE(child<QLabel>(&window, "lblTelsDisplay")->text(), QStringLiteral("手机号码 共2个 选择2个"));
        QCOMPARE(lastMessage(), QStringLiteral("导入成功！手机号码 2 个，小灵通号码 1 个。\n"
                                               "另有 2 行没有导入：1 行不是号码，1 行是重复的号码。"));
        QVERIFY(child<QWidget>(&window, "btnInsertTelsAndPhones")->isEnabled());

        // A file the text source cannot read: both lists empty, and why.
        QFile binary(m_home->file(QStringLiteral("bad.txt")));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        // 2000 zero bytes are no text in any form the import reads. A failed import empties both
        // lists as well, so the numbers of the earlier import cannot be mistaken for those of this
        // file.
        binary.write(QByteArray(2000, '\0'));
        binary.close();
        DialogScript::queueOpenFileName(binary.fileName());
        QVERIFY(!window.ImportNumberFile(QStringLiteral("文本文件(*.txt)|*.txt")));
        QCOMPARE(window.tels().total(), 0);
        QCOMPARE(window.phones().total(), 0);
        QVERIFY(lastMessage().startsWith(QStringLiteral("导入失败：")));

        // Cancelling the file dialog changes nothing.
        window.tels().assign({QStringLiteral("13000000000")}, true);
        // An empty file name is what the dialog gives when it is cancelled. In that case alone the
        // lists stay as they were.
        DialogScript::queueOpenFileName(QString());
        QVERIFY(!window.ImportNumberFile(QStringLiteral("文本文件(*.txt)|*.txt")));
        QCOMPARE(window.tels().total(), 1);
    }

    void previewShowsWhatWillBeSent()
    {
        TfrmSendSms window;
        window.InitialTels = MobileNumbers(150).join(QLatin1Char(','));
        window.show();
        child<QCheckBox>(&window, "ChkUsePage")->setChecked(true);
        // The page mark takes up room in every page. A page of 70 holds "(1)" and 67 characters of
        // text, so the 73 characters (two, the Thai letter and 70 x) split into 67 and 6.
        child<QComboBox>(&window, "cbbSmsConPage")->setCurrentText(QStringLiteral("(N)"));
        // A character GBK cannot carry (a Thai letter) arrives as "?".
        child<QPlainTextEdit>(&window, "mmoSmsContent")
            ->setPlainText(QStringLiteral("价格\u0e01") + QString(70, QLatin1Char('x')));
        TfrmSmsPreview filled;
        // The preview is filled from the same options the send uses, with a page length of 70 and
        // a fixed time, so that its rows can be checked without showing it through the send
        // window.
        filled.fill(window.tels().list(), PreviewPages(window.messageOptions(), 70),
                    QStringLiteral("2024-06-01 08:00:00"));
        QCOMPARE(filled.rowCount(), 200); // the first 100 numbers, two pages each
        QCOMPARE(filled.pageText(0), QStringLiteral("(1)价格?") + QString(64, QLatin1Char('x')));
        QCOMPARE(filled.pageText(1), QStringLiteral("(2)") + QString(6, QLatin1Char('x')));
        // The page that loses a character is marked, the other is not.
        QCOMPARE(filled.lostCharacters(0), QStringList{QStringLiteral("\u0e01")});
        QVERIFY(filled.lostCharacters(1).isEmpty());
        filled.show();
        screenshot(&filled, QStringLiteral("SmsPreview"));

        // Confirming the preview runs the send.
        QTimer::singleShot(0, this, [] {
            if (auto *dialog = qobject_cast<TfrmSmsPreview *>(QApplication::activeModalWidget()))
                dialog->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();
        });
        DialogScript::queueMsgBoxAnswer(mrYes); // send it although the letter arrives as "?"
        window.btnSmsPreviewClick();
        QCOMPARE(messages().value(0).text, LossyTextQuestion({QStringLiteral("\u0e01")}));
        QCOMPARE(submits(), 2); // 150 numbers are one batch; the text is two pages
        QVERIFY(lastMessage().startsWith(QStringLiteral("本次共发送短信 150 条")));
    }

    // Follows the message page through its box commands with one set of rows: three in the failed
    // box with 2 + 3 + 1 recipients and one in the sent box with 4. Counts in the tree, rows in
    // the grid and rows in the database have to agree after each step.
    void messagePageCountsClearsAndExports()
    {
        fileRow(Box::Failed, 2, QStringLiteral("a"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{F1}"));
        fileRow(Box::Failed, 3, QStringLiteral("b"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{F2}"));
        fileRow(Box::Failed, 1, QStringLiteral("c"), QStringLiteral("2024-06-03 08:00:00"), QStringLiteral("{F3}"));
        fileRow(Box::Sent, 4, QStringLiteral("已发出的通知"), QStringLiteral("2024-06-04 08:00:00"),
                QStringLiteral("{S1}"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【3】"));
        QCOMPARE(boxNode(window, Box::Sent)->text(0), QStringLiteral("已发送【1】"));
        QCOMPARE(page->model().rowCount(), 3);
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("c")); // newest first
        QTableView *grid = window.boxGrid();
        // -1 says only that the column is not shown. The field itself is still read, as the
        // hasField() checks after the export show, and the other commands need it to find the row.
        QCOMPARE(page->model().columnOfField(QStringLiteral("ID")), -1); // not shown
        QCOMPARE(page->model().columnCount(), 5);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("条数"));
        QCOMPARE(grid->columnWidth(0), 50);

        // The tree popup shows what the failed box offers.
        page->pmnSmsManagePopup();
        for (const char *name : {"mniClearFailedBox", "mniReSend", "mniExportRecord"})
            QVERIFY2(window.command(QString::fromLatin1(name))->isVisible(), name);
        for (const char *name : {"mniReceiveSms", "mniClearInBox", "mniClearOutBox", "mniClearSentBox"})
            QVERIFY2(!window.command(QString::fromLatin1(name))->isVisible(), name);
        page->pmnSmsRecordPopup();
        for (const char *name : {"mniShowSmsRecordLst", "mniTurnSend", "mniReSendSms"})
            QVERIFY2(window.command(QString::fromLatin1(name))->isVisible(), name);

        // Cancelling the question keeps the box; OK empties it with its recipients.
        DialogScript::queueMsgBoxAnswer(mrCancel);
        window.command(QStringLiteral("mniClearFailedBox"))->trigger();
        QCOMPARE(rows(Box::Failed), 3);
        QCOMPARE(lastMessage(), QStringLiteral("是否确定清空失败箱？"));
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.command(QStringLiteral("mniClearFailedBox"))->trigger();
        QCOMPARE(rows(Box::Failed), 0);
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【0】"));
        QCOMPARE(recipients(), 4); // the sent box keeps its recipients

        // Export of the sent box to a name without extension, first file type.
        window.boxTree()->setCurrentItem(boxNode(window, Box::Sent));
        // The name has no extension, so the export appends that of the selected file type, here
        // the first one, .xls.
        const QString chosen = m_home->file(QStringLiteral("sent-export"));
        DialogScript::queueSaveFileName(chosen);
        window.command(QStringLiteral("mniExportRecord"))->trigger();
        QCOMPARE(DialogScript::shown(ShownDialog::SaveFile).last().filter,
                 QStringLiteral("Excel文件|*.xls|文本文件|*.txt"));
        QFile exported(chosen + QStringLiteral(".xls"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(lastMessage(),
                 QStringLiteral("导出完成，共导出 1 条记录到 ") + exported.fileName() + QStringLiteral("。"));
        // Whatever the extension, the content is GBK text with tabs between the columns and CR LF
        // at the end of a line. The row was filed without number and name, so its line has two
        // empty cells between the count and the text.
        const QString text = TextCodec::fromGbk(exported.readAll());
        QVERIFY(text.startsWith(QStringLiteral("条数\t手机\t姓名\t短信内容\t发送时间\r")));
        QVERIFY(text.contains(QStringLiteral("4\t\t\t已发出的通知\t2024-06-04 08:00:00\r\n")));
        // Cancelling the save dialog still leaves the whole box with all its columns.
        DialogScript::queueSaveFileName(QString());
        window.command(QStringLiteral("mniExportRecord"))->trigger();
        QVERIFY(page->model().hasField(QStringLiteral("ID")));
        QVERIFY(page->model().hasField(QStringLiteral("ViceTableSign")));
        QCOMPARE(page->model().columnCount(), 5);
        QCOMPARE(page->model().rowCount(), 1);

        window.resize(1000, 640);
        window.show();
        window.boxGrid()->setCurrentIndex(
            page->model().index(0, page->model().columnOfField(QStringLiteral("SmsContent"))));
        // Setting the current index does not send clicked(), and it is the click that brings the
        // text of the row into the message box.
        emit window.boxGrid()->clicked(window.boxGrid()->currentIndex());
        QCOMPARE(window.messageText()->toPlainText(), QStringLiteral("已发出的通知"));
        // Another box shows none of the text of the box left behind.
        window.boxTree()->setCurrentItem(boxNode(window, Box::In));
        QCOMPARE(window.messageText()->toPlainText(), QString());
        window.boxTree()->setCurrentItem(boxNode(window, Box::Sent));
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
        pages->setCurrentIndex(1);
        screenshot(&window, QStringLiteral("MainSmsManage"));
    }

    void boxesAreReadWhenThePageIsShownAndOncePerClick()
    {
        fileRow(Box::Sent, 2, QStringLiteral("s1"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{O1}"));
        TFrmMain window;
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        // Each reading of a box resets the model once, so the number of resets is the number of
        // times the database was read.
        QSignalSpy reads(&page->model(), &QAbstractItemModel::modelReset);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window comes to the front with the contact page: no box is read.
        emit window.windowShown();
        // Showing the window alone must not open a box. The first reading happens when the tab
        // page with index 1, the message page, comes to the front.
        QVERIFY(!page->model().isOpen());
        QCOMPARE(reads.count(), 0);
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
        pages->setCurrentIndex(1);
        QCOMPARE(reads.count(), 1);
        QVERIFY(page->model().isOpen()); // the inbox, with no box chosen yet

        QTreeWidget *tree = window.boxTree();
        // The item's rectangle is valid only when its parent is expanded, and the clicks below
        // need its real position.
        tree->expandAll();
        QTreeWidgetItem *sent = boxNode(window, Box::Sent);
        const QPoint at = tree->visualItemRect(sent).center();
        // Counting starts afresh here. A click that changes the box arrives both as a change of
        // the current item and as a click; the expected count of 1 shows that only one of them
        // leads to a reading.
        reads.clear();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(tree->currentItem(), sent);
        QCOMPARE(reads.count(), 1); // the press chose the box, the click does not read it again
        QCOMPARE(page->model().rowCount(), 1);
        // A click on the chosen box reads it again, once.
        fileRow(Box::Sent, 1, QStringLiteral("s2"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{O2}"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(reads.count(), 2);
        QCOMPARE(page->model().rowCount(), 2);
        QCOMPARE(sent->text(0), QStringLiteral("已发送【2】"));
        // Back on the page after the contact page: the chosen box, read afresh.
        pages->setCurrentIndex(0);
        // Leaving the page and coming back counts as one more reading, the third since the spy was
        // cleared.
        pages->setCurrentIndex(1);
        QCOMPARE(reads.count(), 3);
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("s2"));
    }

    void inboxIsClearedWithoutTouchingRecipientsAndShownEmpty()
    {
        // The sent row brings two recipients into the shared table. Clearing the inbox must leave
        // them alone, since inbox messages have no entries there.
        fileRow(Box::Sent, 2, QStringLiteral("s"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{S}"));
        db().exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent) VALUES('13800138000','收到')"));
        TFrmMain window;
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::In));
        QCOMPARE(page->model().rowCount(), 1);
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.command(QStringLiteral("mniClearInBox"))->trigger();
        QCOMPARE(rows(Box::In), 0);
        QCOMPARE(recipients(), 2);
        QCOMPARE(page->model().rowCount(), 0); // the grid shows no row that is gone
        QCOMPARE(boxNode(window, Box::In)->text(0), QStringLiteral("收信箱【0】"));
    }

    void receiveFailureIsReportedNotAnEmptyInbox()
    {
        SimFaults broken;
        // The simulator drops the connection on ReceiveSms and answers all other commands as
        // usual, so the failure belongs to this one command.
        broken.closeWithoutAnswer = true;
        broken.commands = QStringList{QStringLiteral("ReceiveSms")};
        m_sim.setAccountFaults(m_account, broken);
        TFrmMain window;
        CreateSmsManagePage(window);
        window.boxTree()->setCurrentItem(boxNode(window, Box::In));
        window.command(QStringLiteral("mniReceiveSms"))->trigger();
        const QString text = QStringLiteral("接收短信失败（ReceiveSms error），本次已接收短信0条。");
        QCOMPARE(lastMessage(), text);
        QCOMPARE(messages().last().kind, int(MsgKind::Warning));
        // The status label and the warning carry the same text. The command must be enabled again
        // afterwards, so that the user can try once more.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("pnlDisplay"))->text(), text);
        QVERIFY(window.command(QStringLiteral("mniReceiveSms"))->isEnabled());
    }

    void receiveFillsTheInbox()
    {
        // Twelve equal messages: they must all arrive as rows of their own, although nothing in
        // them differs.
        for (int i = 0; i < 12; ++i)
            m_sim.addInboxMessage(
                m_account, {QStringLiteral("回复"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")});
        TFrmMain window;
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::In));
        window.command(QStringLiteral("mniReceiveSms"))->trigger();
        QCOMPARE(rows(Box::In), 12);
        // The grid shows what the tree counts.
        QCOMPARE(page->model().rowCount(), 12);
        QCOMPARE(boxNode(window, Box::In)->text(0), QStringLiteral("收信箱【12】"));
        QVERIFY(window.command(QStringLiteral("mniReceiveSms"))->isEnabled());
        auto *status = window.findChild<QLabel *>(QStringLiteral("pnlDisplay"));
        if (status)
            QCOMPARE(status->text(), QStringLiteral("共接收短信12条！"));
    }

    // Resends first one row and then the rest of the box. A resent row moves from the failed box
    // to the sent box with its recipients, so their number stays at 300 + 20 = 320 throughout.
    void resendRowAndBox()
    {
        fileRow(Box::Failed, 300, QStringLiteral("补发"), QStringLiteral("2024-06-01 08:00:00"),
                QStringLiteral("{R1}"));
        fileRow(Box::Failed, 20, QStringLiteral("再补发"), QStringLiteral("2024-06-02 08:00:00"),
                QStringLiteral("{R2}"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        // The current row is the newest: 20 recipients.
        window.boxGrid()->setCurrentIndex(page->model().index(0, 1));
        DialogScript::queueMsgBoxAnswer(mrCancel);
        window.command(QStringLiteral("mniReSendSms"))->trigger();
        QCOMPARE(submits(), 0);
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.command(QStringLiteral("mniReSendSms"))->trigger();
        QCOMPARE(submits(), 1);
        const QList<ShownDialog> shown = messages();
        // The record also holds the question that was answered, so the summary is searched for
        // among all the messages.
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const ShownDialog &d) {
            return d.text == QStringLiteral("本次共发送短信 20 条，成功 20 条，失败 0 条。扣费20条。");
        }));
        QCOMPARE(rows(Box::Failed), 1);
        QCOMPARE(rows(Box::Sent), 1);
        QCOMPARE(page->model().rowCount(), 1); // the resent row left the grid with its box
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("补发"));

        // The whole box, without a question.
        DialogScript::clearShown();
        window.command(QStringLiteral("mniReSend"))->trigger();
        QCOMPARE(submits(), 2);
        const QList<ShownDialog> after = messages();
        QVERIFY(std::any_of(after.begin(), after.end(), [](const ShownDialog &d) {
            return d.text == QStringLiteral("本次共发送短信 300 条，成功 300 条，失败 0 条。扣费300条。");
        }));
        QCOMPARE(rows(Box::Failed), 0);
        QCOMPARE(recipients(), 320);
        QCOMPARE(page->model().rowCount(), 0);
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【0】"));
        QCOMPARE(boxNode(window, Box::Sent)->text(0), QStringLiteral("已发送【2】"));
    }

    // Boxes are sorted with the newest second first, but rows of the same second keep the order in
    // which they were filed. Plain descending order would show the three pages of one send
    // backwards.
    void boxesListPagesAsSentAndTimesInOneForm()
    {
        // Three pages of one send, filed in the same second, and a later send.
        for (const char *page : {"(1/3)", "(2/3)", "(3/3)"})
            fileRow(Box::Sent, 1, QString::fromLatin1(page), QStringLiteral("2024-06-01 08:00:00"),
                    QStringLiteral("{P%1}").arg(QLatin1String(page)));
        fileRow(Box::Sent, 1, QStringLiteral("later"), QStringLiteral("2024-06-01 08:00:01"), QStringLiteral("{P4}"));
        db().exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent,SendTime) "
                                 "VALUES('13800138000','收到','20250301101500')"));
        TFrmMain window;
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Sent));
        QStringList texts;
        for (int row = 0; row < page->model().rowCount(); ++row)
            texts << page->model().value(row, QStringLiteral("SmsContent")).toString();
        QCOMPARE(texts, QStringList({QStringLiteral("later"), QStringLiteral("(1/3)"), QStringLiteral("(2/3)"),
                                     QStringLiteral("(3/3)")}));
        // The export lists them so too.
        const QString file = m_home->file(QStringLiteral("pages.txt"));
        DialogScript::queueSaveFileName(file);
        window.command(QStringLiteral("mniExportRecord"))->trigger();
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QString text = TextCodec::fromGbk(exported.readAll());
        QVERIFY2(text.indexOf(QLatin1String("later")) < text.indexOf(QLatin1String("(1/3)")) &&
                     text.indexOf(QLatin1String("(1/3)")) < text.indexOf(QLatin1String("(2/3)")) &&
                     text.indexOf(QLatin1String("(2/3)")) < text.indexOf(QLatin1String("(3/3)")),
                 qPrintable(text));

        // A received message shows its time as the sent box does; the stored
        // text stays the gateway's.
        window.boxTree()->setCurrentItem(boxNode(window, Box::In));
        QTableView *grid = window.boxGrid();
        const int timeColumn = page->model().columnOfField(QStringLiteral("SendTime"));
        // The time is rewritten only for display, by the column's delegate: 20250301101500 is
        // shown as 2025-03-01 10:15:00. The model and the database keep the 14 digits, as the
        // check that follows confirms.
        auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForColumn(timeColumn));
        QVERIFY(delegate);
        QCOMPARE(delegate->displayText(page->model().index(0, timeColumn).data(), QLocale()),
                 QStringLiteral("2025-03-01 10:15:00"));
        QCOMPARE(db().queryValue(QStringLiteral("SELECT SendTime FROM MYN_InBox")).toString(),
                 QStringLiteral("20250301101500"));

        // Width the window gains goes to the text, not to the time.
        window.resize(900, 600);
        // Column widths follow the grid's real size, so the window has to be exposed with the
        // message page in front before the first widths are taken.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(1);
        QApplication::processEvents();
        const int textColumn = page->model().columnOfField(QStringLiteral("SmsContent"));
        const int textWidth = grid->columnWidth(textColumn);
        const int timeWidth = grid->columnWidth(timeColumn);
        window.resize(1300, 600);
        QApplication::processEvents();
        // The window grows by 400 pixels. At least 300 of them have to go to the text column, and
        // the time column must keep its exact width.
        QVERIFY2(grid->columnWidth(textColumn) >= textWidth + 300,
                 qPrintable(QStringLiteral("%1 -> %2").arg(textWidth).arg(grid->columnWidth(textColumn))));
        QCOMPARE(grid->columnWidth(timeColumn), timeWidth);
        // Also after the grid reads its box again.
        window.command(QStringLiteral("mniReceiveSms"))->trigger();
        QApplication::processEvents();
        QCOMPARE(grid->columnWidth(timeColumn), timeWidth);
        QVERIFY(grid->columnWidth(textColumn) >= textWidth + 300);
    }

    // Starts a send while a resend is waiting for its answer. Both would work on the same gateway
    // and boxes, so the second is refused at once, and the user's numbers keep their ticks for a
    // later try.
    void sendWaitsForARunningResend()
    {
        fileRow(Box::Failed, 2, QStringLiteral("补发"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{Q1}"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        CreateSmsManagePage(window);
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        SimFaults slow;
        slow.answerDelayMs = 300;
        slow.commands = QStringList{QStringLiteral("SendTimeSms")};
        m_sim.setFaults(slow);
        // The send window opened from the toolbar while the resend waits for
        // the gateway: its send is refused, and what the user typed stays.
        bool refused = false;
        // After 100 ms the resend is inside its 300 ms wait and handles events, so this runs
        // nested within the trigger() call below. The outcome is collected in a flag and checked
        // outside, because a QVERIFY in here would leave only the lambda.
        QTimer::singleShot(100, this, [&] {
            TfrmSendSms send;
            send.InitialTels = MobileNumbers(3).join(QLatin1Char(','));
            send.InitialContent = QStringLiteral("新通知");
            send.show();
            send.btnSendSmsClick();
            refused = lastMessage() == QStringLiteral("“发送短信”要等“重新发送”结束后才能进行，请稍后再试。") &&
                      send.result() != int(QDialog::Accepted) && send.tels().list().tickedCount() == 3;
        });
        window.command(QStringLiteral("mniReSend"))->trigger();
        m_sim.setFaults({});
        QVERIFY(refused);
        QCOMPARE(submits(), 1); // the resend's row only
        QCOMPARE(rows(Box::Sent), 1);
        QCOMPARE(rows(Box::Out), 0);
    }

    void resendOfARowThatIsGoneSaysSo()
    {
        fileRow(Box::Failed, 4, QStringLiteral("走了"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{G1}"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        window.boxGrid()->setCurrentIndex(page->model().index(0, 1));
        // Another program takes the row away after the grid read it.
        db().exec(QStringLiteral("DELETE FROM MYN_FailedBox"));
        // The grid still shows the row, so the question comes up and is answered OK. Only then
        // does the resend find that the row is gone; it reports that, submits nothing and reads
        // the box again.
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.command(QStringLiteral("mniReSendSms"))->trigger();
        QCOMPARE(submits(), 0);
        QCOMPARE(lastMessage(), QStringLiteral("这条短信已不在失败箱中，没有重新发送。"));
        QCOMPARE(page->model().rowCount(), 0);
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【0】"));
    }

    void treeAndGridShowTheSameBox()
    {
        fileRow(Box::Failed, 2, QStringLiteral("f"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{T1}"));
        db().exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent) VALUES('13800138000','收到')"));
        TFrmMain window;
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
        QTreeWidget *tree = window.boxTree();
        // The page comes to the front with no box chosen: the tree marks the
        // inbox the grid shows.
        pages->setCurrentIndex(1);
        QCOMPARE(tree->currentItem(), boxNode(window, Box::In));
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("收到"));
        // The root is no box: no rows, the box's columns stay.
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(page->model().rowCount(), 0);
        QCOMPARE(page->model().columnCount(), 5);
        // Left unset on purpose of the check: only the return value counts, and it must be false
        // while the root is chosen.
        Box box;
        QVERIFY(!page->selectedBox(&box));
        // After an unlock (the window's showing steps) the chosen box stays
        // chosen and shown.
        tree->setCurrentItem(boxNode(window, Box::Failed));
        emit window.windowShown();
        QCOMPARE(tree->currentItem(), boxNode(window, Box::Failed));
        QCOMPARE(page->model().rowCount(), 1);
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("f"));
    }

    void unlockKeepsTreeAndGridTogether_data()
    {
        // 5 lies just past the last box, since the five boxes take the values from 0 to 4.
        QTest::addColumn<int>("chosen"); // the tree's node before the lock: a box, or 5 for the root
        QTest::addColumn<int>("shown");  // the box tree and grid show after the unlock
        QTest::newRow("a box") << int(Box::Failed) << int(Box::Failed);
        QTest::newRow("the root") << 5 << int(Box::In);
    }
    // Runs the real lock command and lock window. A chosen box has to survive the unlock; the root
    // shows no box, so after the unlock tree and grid move to the inbox together.
    void unlockKeepsTreeAndGridTogether()
    {
        QFETCH(int, chosen);
        QFETCH(int, shown);
        fileRow(Box::Failed, 2, QStringLiteral("失败的"), QStringLiteral("2024-06-01 08:00:00"),
                QStringLiteral("{L1}"));
        db().exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent) VALUES('13800138000','收到的')"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(1);
        QTreeWidget *tree = window.boxTree();
        tree->setCurrentItem(chosen == 5 ? tree->topLevelItem(0) : boxNode(window, Box(chosen)));

        // Locked and unlocked through the lock window with the session password.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll] {
            auto *lock = qobject_cast<TLockSysFrm *>(QApplication::activeModalWidget());
            if (!lock)
                return;
            poll->stop();
            lock->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(Session::LoginPassword);
            lock->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        poll->start(20);
        DialogScript::queueMsgBoxAnswer(mrOk);
        window.command(QStringLiteral("btnLockScreen"))->trigger();
        delete poll;
        QVERIFY(window.isVisible());
        // The spy can be set up after the command has returned, because the showing steps run
        // later from the event loop. The checks have to wait for the signal, or they would see the
        // state before those steps.
        QSignalSpy shownAgain(&window, &TFrmMain::windowShown);
        QVERIFY(shownAgain.wait(5000)); // the showing steps of the unlock

        QCOMPARE(tree->currentItem(), boxNode(window, Box(shown)));
        // Both boxes hold exactly one row, so the count alone would not tell them apart; the text
        // of the row does.
        QCOMPARE(page->model().rowCount(), 1);
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(),
                 shown == int(Box::In) ? QStringLiteral("收到的") : QStringLiteral("失败的"));
    }

    void initialiseAndRestoreAreShownAtOnce()
    {
        fileRow(Box::Failed, 2, QStringLiteral("一"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{I1}"));
        fileRow(Box::Failed, 3, QStringLiteral("二"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{I2}"));
        const QString folder = m_home->file(QStringLiteral("Backup"));
        // The backup is taken while the two rows exist, so restoring it after the initialisation
        // has to bring both of them back.
        QVERIFY(m_dm->BackupDatabase(folder));
        const QStringList backups = QDir(folder).entryList({QStringLiteral("*.myn")});
        QCOMPARE(backups.size(), 1);
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        QCOMPARE(page->model().rowCount(), 2);

        DialogScript::queueMsgBoxAnswer(mrOk);
        // No box is chosen again after this command: grid and tree must show the emptied boxes by
        // themselves.
        window.command(QStringLiteral("mniDataInitialize"))->trigger();
        QCOMPARE(lastMessage(), QStringLiteral("数据库初始化完成，短信箱已清空。"));
        QCOMPARE(page->model().rowCount(), 0);
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【0】"));

        // 数据库还原 through its dialog: the restored rows are shown.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))
                ->setText(folder + QLatin1Char('/') + backups.first());
            // The restore asks twice on its way, so two answers are queued. It all happens inside
            // the modal dialog, which is why this step is scheduled before the command is
            // triggered.
            DialogScript::queueMsgBoxAnswer(mrOk);
            DialogScript::queueMsgBoxAnswer(mrOk);
            dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
        });
        window.command(QStringLiteral("mniResume"))->trigger();
        QCOMPARE(lastMessage(), QStringLiteral("数据库恢复成功！"));
        QCOMPARE(page->model().rowCount(), 2);
        QCOMPARE(page->model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("二"));
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【2】"));
    }

    void resendAsksBeforeRepeatingPagesThatMayHaveArrived_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("submitted");
        QTest::newRow("no: only the refused page") << int(mrNo) << 1;
        QTest::newRow("yes: both") << int(mrYes) << 2;
    }
    // One row has an unknown result and one was refused by the gateway. Repeating the refused one
    // is harmless, but repeating the other could reach the same 20 people twice, so it goes out
    // again only after an explicit Yes.
    void resendAsksBeforeRepeatingPagesThatMayHaveArrived()
    {
        QFETCH(int, answer);
        QFETCH(int, submitted);
        // The unknown row has the later time and therefore stands first in the grid, where index 0
        // below picks it.
        fileRow(Box::Failed, 20, QStringLiteral("未知"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{U1}"));
        fileRow(Box::Failed, 5, QStringLiteral("被拒"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{K1}"));
        {
            Transaction transaction(db());
            SetPageState(db(), QStringLiteral("{U1}"), PageState::Unknown);
            transaction.commit();
        }
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【2，其中结果未知1】"));

        // The row that may have arrived: a question whose default is not to send.
        window.boxGrid()->setCurrentIndex(page->model().index(0, 1));
        // No answer is queued here, so the question falls to its default, and that must not send
        // anything.
        window.command(QStringLiteral("mniReSendSms"))->trigger();
        QCOMPARE(messages().last().buttons, MsgButtons::YesNo);
        QVERIFY(messages().last().text.contains(QStringLiteral("20 条可能已经送达")));
        QCOMPARE(submits(), 0);

        DialogScript::clearShown();
        DialogScript::queueMsgBoxAnswer(answer);
        window.command(QStringLiteral("mniReSend"))->trigger();
        const QList<ShownDialog> shown = messages();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().buttons, MsgButtons::YesNo);
        QVERIFY2(shown.first().text.contains(QStringLiteral("1 行短信的结果未知")), qPrintable(shown.first().text));
        // No submits only the refused row, 1 request for 5 numbers, and the unknown row stays
        // behind with its mark. Yes submits both, 5 + 20 = 25 numbers in 2 requests.
        QCOMPARE(submits(), submitted);
        if (answer == mrNo) {
            QCOMPARE(lastMessage(), QStringLiteral("本次共发送短信 5 条，成功 5 条，失败 0 条。扣费5条。"
                                                   "另有结果未知的短信 20 条（可能已送达）未重新发送。"));
            QCOMPARE(boxNode(window, Box::Failed)->text(0), QStringLiteral("失败箱【1，其中结果未知1】"));
        } else {
            QCOMPARE(lastMessage(), QStringLiteral("本次共发送短信 25 条，成功 25 条，失败 0 条。扣费25条。"));
            QCOMPARE(rows(Box::Failed), 0);
            // The mark must not travel with the row: once it is resent with a clear answer, its
            // result is known.
            QCOMPARE(CountUnknown(db(), Box::Sent).rows, 0);
        }
    }

    // The rows are resent in the order of the grid, newest first. The summary of 7 thus belongs to
    // the row of 2024-06-03, and the two older rows remain in the failed box for another try.
    void cancelStopsABoxResendBetweenRows()
    {
        fileRow(Box::Failed, 5, QStringLiteral("一"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{C1}"));
        fileRow(Box::Failed, 6, QStringLiteral("二"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{C2}"));
        fileRow(Box::Failed, 7, QStringLiteral("三"), QStringLiteral("2024-06-03 08:00:00"), QStringLiteral("{C3}"));
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        CreateSmsManagePage(window);
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        // "取消" in the progress dialog once the first row is through.
        DialogScript::cancelProgressAt(2);
        window.command(QStringLiteral("mniReSend"))->trigger();
        QVERIFY(!DialogScript::shown(ShownDialog::Progress).last().closeOffered); // only "取消"
        QCOMPARE(submits(), 1);
        QCOMPARE(rows(Box::Sent), 1);
        QCOMPARE(rows(Box::Failed), 2);
        QCOMPARE(lastMessage(), QStringLiteral("本次共发送短信 7 条，成功 7 条，失败 0 条。扣费7条。"));
    }

    void boxCommandsWaitForARunningResend_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refused"); // the refused command as the user is told; empty: it runs
        QTest::newRow("clear the failed box") << QStringLiteral("mniClearFailedBox") << QStringLiteral("清空失败箱");
        QTest::newRow("clear the sent box") << QStringLiteral("mniClearSentBox") << QStringLiteral("清空已发信息");
        QTest::newRow("initialise") << QStringLiteral("mniDataInitialize") << QStringLiteral("数据库初始化");
        QTest::newRow("resend the box again") << QStringLiteral("mniReSend") << QStringLiteral("重新发送");
        QTest::newRow("resend a row") << QStringLiteral("mniReSendSms") << QStringLiteral("重新发送");
        QTest::newRow("exit") << QStringLiteral("N1") << QStringLiteral("退出");
        QTest::newRow("receive") << QStringLiteral("mniReceiveSms") << QString();
    }
    // Chooses each command while a resend of two rows is in flight. Commands that touch the
    // resend's boxes have to be refused without side effects; receiving works on the inbox alone
    // and is let through.
    void boxCommandsWaitForARunningResend()
    {
        QFETCH(QString, command);
        QFETCH(QString, refused);
        fileRow(Box::Failed, 2, QStringLiteral("一"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{D1}"));
        fileRow(Box::Failed, 3, QStringLiteral("二"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("{D2}"));
        m_sim.addInboxMessage(
            m_account, {QStringLiteral("回复"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")});
        TFrmMain window;
        window.setGateway(m_dm->BCS_API());
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.boxTree()->setCurrentItem(boxNode(window, Box::Failed));
        SimFaults slow;
        slow.answerDelayMs = 300;
        slow.commands = QStringList{QStringLiteral("SendTimeSms")};
        m_sim.setFaults(slow);
        // The window handles events while the gateway answers: the command
        // is chosen (and any question answered OK) while a row is in flight.
        QTimer::singleShot(100, this, [&] {
            // An OK is ready for any question. A command that was let through and asked would thus
            // be carried out, and the counts below would show the damage.
            DialogScript::queueMsgBoxAnswer(mrOk);
            // Resending a single row needs a current row in the grid; the other commands do not
            // use it.
            window.boxGrid()->setCurrentIndex(page->model().index(0, 1));
            window.command(command)->trigger();
        });
        window.command(QStringLiteral("mniReSend"))->trigger();
        m_sim.setFaults({});

        // Every row resent once and filed: none was cleared under the resend.
        QCOMPARE(submits(), 2);
        QCOMPARE(rows(Box::Sent), 2);
        QCOMPARE(rows(Box::Failed), 0);
        // 2 + 3 recipients: both rows went out complete, each in one request, and took their
        // recipients along to the sent box.
        QCOMPARE(recipients(), 5);
        QCOMPARE(lastMessage(), QStringLiteral("本次共发送短信 5 条，成功 5 条，失败 0 条。扣费5条。"));
        const QList<ShownDialog> shown = messages();
        if (refused.isEmpty()) {
            QCOMPARE(rows(Box::In), 1); // the inbox is no box of the resend
            return;
        }
        // Told at once, before any question.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first().text,
                 QStringLiteral("“") + refused + QStringLiteral("”要等“重新发送”结束后才能进行，请稍后再试。"));
        QCOMPARE(shown.first().kind, int(MsgKind::Warning));
    }

    // Opens the viewer on one row's sign. It lists the recipients filed under that sign, one line
    // each, in the order they were filed, and repeats the row's text on every line.
    void recordViewListsTheRecipients()
    {
        fileRow(Box::Sent, 3, QStringLiteral("三人"), QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("{V}"));
        TfrmSmsRecordView viewer;
        viewer.Sign = QStringLiteral("{V}");
        viewer.SmsText = QStringLiteral("三人");
        viewer.SendTimeText = QStringLiteral("2024-06-01 08:00:00");
        viewer.show();
        QCOMPARE(child<QLabel>(&viewer, "lblDisplay")->text(), QStringLiteral("短信条数：3"));
        QCOMPARE(viewer.model().value(2, QStringLiteral("MobilePhone")).toString(), MobileNumbers(3).at(2));
        // The box row says 3, but each line of the viewer stands for a single recipient and
        // therefore shows 1.
        QCOMPARE(viewer.model().value(0, QStringLiteral("ArticleCount")).toInt(), 1);
        QCOMPARE(viewer.model().value(0, QStringLiteral("SmsContent")).toString(), QStringLiteral("三人"));
        // The number typed here narrows the list to its one match; an empty box brings back all
        // three.
        child<QLineEdit>(&viewer, "edtMobilePhone")->setText(MobileNumbers(3).at(1));
        viewer.btnSelectClick();
        QCOMPARE(viewer.model().rowCount(), 1);
        screenshot(&viewer, QStringLiteral("SmsRecordView"));
        child<QLineEdit>(&viewer, "edtMobilePhone")->clear();
        viewer.btnSelectClick();
        QCOMPARE(viewer.model().rowCount(), 3);

        TfrmSmsRecordView empty;
        // No recipient has this sign, so the viewer has to open with an empty list and a count of
        // 0.
        empty.Sign = QStringLiteral("{NOBODY}");
        empty.show();
        QCOMPARE(child<QLabel>(&empty, "lblDisplay")->text(), QStringLiteral("短信条数：0"));
        QCOMPARE(empty.model().rowCount(), 0);

        // Without caption buttons, the viewer closes by its own button.
        auto *close = child<QPushButton>(&empty, "btnClose");
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("关闭"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!empty.isVisible());
        QCOMPARE(empty.result(), int(QDialog::Rejected));
    }
};

// Creates the QApplication that widgets need and runs the private slots in the order of their
// declaration. The .moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestSendWindows)
#include "TestSendWindows.moc"
