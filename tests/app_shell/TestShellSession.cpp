// The main window with the data module, the gateway simulator over TCP and
// scripted shared dialogs: the start-up sequence, "余额查询", the online
// check, "切换用户", the lock, the skin choice and the exit.

#include "GatewaySimulator.h"
#include "app/Session.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"
#include "platform/ui/DesktopIntegration.h"
#include "platform/ui/SkinChooser.h"
#include "support/ScratchHome.h"
#include "support/UpdateServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

constexpr const char *kAccount = "zhang";
constexpr const char *kPassword = "secret1";
// This text holds Chinese characters and has to be read with fromUtf8, whereas the account name
// and password are plain ASCII and go through fromLatin1.
constexpr const char *kAgent = "墨云演示服务商 电话：400-800-6688";

// Runs fn on the next modal dialog of type T once it is open (it is opened
// by code the test calls next, which blocks until the dialog closes).
template<typename T>
void whenModal(std::function<void(T *)> fn, int timeoutMs = 10000)
{
    // The timer has no parent and deletes itself on both ways out. It fires inside the event loop
    // that the modal dialog runs, so whenModal has to be called before the code that opens the
    // dialog. If no matching dialog appears in time, fn never runs and the variables it would set
    // keep their starting values.
    auto *poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fn, started, timeoutMs] {
        // A modal dialog of another type does not match, and the polling goes on until one of type
        // T is active or the time is up.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer stops before fn runs because fn may run the event loop itself, as the 600
            // ms wait in one test does. A timer still running would then call fn a second time on
            // the same dialog.
            poll->stop();
            poll->deleteLater();
            fn(dialog);
        } else if (started->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

// Returns the texts of the message boxes recorded by DialogScript, in the order it lists them.
// Input is not consumed, so a test can call it repeatedly.
QStringList messageTexts()
{
    QStringList texts;
    const auto shown = DialogScript::shown(ShownDialog::MessageBox);
    for (const ShownDialog &box : shown)
        texts << box.text;
    return texts;
}

} // namespace

// Each test gets a fresh scratch folder and data module from init(), while one gateway simulator
// serves the whole class. A test usually sets the Session values, adjusts the simulator's accounts
// or faults, shows a TFrmMain and waits for its showing steps. It then triggers a command and
// checks the labels, the Session values, the scripted message boxes and the simulator's journal of
// received requests. Dialogs that block are driven by a callback registered with whenModal
// beforehand. Session is static and outlives a test, so init() has to put it back.
class TestShellSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchHome> m_home;
    GatewaySimulator m_sim;
    std::unique_ptr<TDMMYN> m_dm;

    // The standard account, with 100000 points. Tests that need something else change a copy and
    // pass it to addAccount, either under the same name to alter zhang or under a new name for a
    // second user.
    SimAccount account() const
    {
        SimAccount a;
        a.name = QString::fromLatin1(kAccount);
        a.password = QString::fromLatin1(kPassword);
        a.balancePoints = 100000;
        a.agent = QString::fromUtf8(kAgent);
        return a;
    }

    // Writes the session values directly instead of logging in, so no Login request reaches the
    // journal. It has to run before the window is shown, because the showing steps look at
    // IsOnline to decide whether to query.
    void loggedIn()
    {
        Session::LoginName = QString::fromLatin1(kAccount);
        Session::LoginPassword = QString::fromLatin1(kPassword);
        Session::IsOnline = true;
    }

    // findChild gives null for a name that no label has, and the callers use the result unchecked,
    // so the names have to match the object names in the window.
    static QLabel *label(TFrmMain &window, const char *name)
    {
        return window.findChild<QLabel *>(QString::fromLatin1(name));
    }

    static QString accountLine(TFrmMain &window) { return label(window, "lblDisplay")->text(); }

    // Shows the window and waits until its showing steps ran.
    static void showAndSettle(TFrmMain &window)
    {
        window.show();
        // The date label is empty until the showing steps fill it, so its text marks their end.
        // QTRY_VERIFY keeps the event loop running while it waits, which the steps need to go on.
        QTRY_VERIFY(!label(window, "pnlDate")->text().isEmpty());
    }

    // The data module lists the skins when it is created: with the shipped
    // Skins folder in the program folder, it is created again.
    void withShippedSkins()
    {
        const QString shipped = BuiltProgram(QStringLiteral("Skins"));
        QDir target(m_home->file(QStringLiteral("Skins")));
        QVERIFY(target.mkpath(QStringLiteral(".")));
        const auto files = QDir(shipped).entryList(QDir::Files);
        // QFile::copy refuses to overwrite, so this works once per scratch folder and fails if a
        // file of the same name is already there.
        for (const QString &file : files)
            QVERIFY(QFile::copy(shipped + QLatin1Char('/') + file, target.filePath(file)));
        // The old data module has to go first. Assigning the new one directly would construct it
        // while the old one still had the database open.
        m_dm.reset();
        m_dm = std::make_unique<TDMMYN>();
        QVERIFY(m_dm->OpenDatabase());
    }

    // Reduces the journal to its command names in order of arrival, so that one comparison checks
    // which requests were sent, how many and in which order.
    QStringList journalCommands() const
    {
        QStringList commands;
        const auto journal = m_sim.journal();
        for (const SimJournalEntry &entry : journal)
            commands << entry.command;
        return commands;
    }

private slots:
    void initTestCase()
    {
        qputenv("MOYUN_TIP_PAGE_URL", "");
        QString error;
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
        // real number is known only after the start, which is why MOYUN_GATEWAY is set afterwards.
        QVERIFY2(m_sim.start(0, &error), qPrintable(error));
        qputenv("MOYUN_GATEWAY", QByteArray("127.0.0.1:") + QByteArray::number(m_sim.port()));
    }

    void init()
    {
        // The scratch folder comes before the data module, which reads the program folder as soon
        // as it is created.
        m_home = std::make_unique<ScratchHome>();
        DialogScript::enable();
        // Faults set by the previous test would otherwise stay in the shared simulator.
        m_sim.setFaults({});
        m_sim.addAccount(account());
        m_dm = std::make_unique<TDMMYN>();
        QVERIFY(m_dm->OpenDatabase());
        // These limits bound how long a test can hang on a gateway that does not answer. A test
        // that needs other limits changes them after init(), before it shows the window.
        m_dm->BCS_API()->ConnectTimeoutMs = 5000;
        m_dm->BCS_API()->ReadTimeoutMs = 3000;
        m_dm->BCS_API()->WriteTimeoutMs = 3000;
        Session::LoginName.clear();
        Session::LoginPassword.clear();
        Session::IsOnline = false;
        Session::ResetAccountValues();
        Session::AgentInfo.clear();
        Session::UpdateUrl.clear();
        // Cleared last, so that the counts in a test start from zero.
        m_sim.clearJournal();
    }

    void cleanup()
    {
        // The data module closes before the scratch folder goes, as its database lives there.
        m_dm.reset();
        DialogScript::disable();
        m_home.reset();
    }

    void startupSequenceFillsTheAccountLine()
    {
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        QCOMPARE(accountLine(window), QStringLiteral("账户：zhang   余额：100000点   ") + QString::fromUtf8(kAgent));
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("当前登录用户：zhang"));
        QCOMPARE(window.boxTree()->topLevelItem(0)->text(0), QStringLiteral("zhang"));
        // The sequence shows its progress in this label and leaves it empty when done.
        QCOMPARE(label(window, "pnlDisplay")->text(), QString());
        QCOMPARE(Session::BalancePoints, 100000);
        // The offline test finds 0 in these three values, so the numbers here show that the fee
        // and long message answers were stored in the session.
        QCOMPARE(Session::MobilePageChars, 70);
        QCOMPARE(Session::LongSmsMaxChars, 500);
        QCOMPARE(Session::LongSmsFeeChars, 67);
        // The queries run one after another in this fixed order. Other tests rely on there being
        // five.
        QCOMPARE(journalCommands(), (QStringList{QStringLiteral("QueryBalance"), QStringLiteral("GetTagentInfo"),
                                                 QStringLiteral("GetSMSFeeInfo"), QStringLiteral("getLONGSMSINFO"),
                                                 QStringLiteral("GetClientNewVersInfo")}));
        QVERIFY(messageTexts().isEmpty());
    }

    void failedQueriesAreShownAndTheSequenceGoesOn()
    {
        loggedIn();
        SimFaults broken;
        // The simulator takes the request and closes the connection. Each of the five queries
        // therefore fails by itself, and the requests still count in the journal.
        broken.closeWithoutAnswer = true;
        m_sim.setFaults(broken);
        TFrmMain window;
        showAndSettle(window);
        // One box per failed query, in sending order, shows that a lost answer does not stop the
        // sequence.
        QCOMPARE(messageTexts(),
                 (QStringList{QStringLiteral("查询余额失败！"), QStringLiteral("GetTagentInfo error"),
                              QStringLiteral("GetSMSFeeInfo error"), QStringLiteral("getLONGSMSINFO error"),
                              QStringLiteral("GetClientNewVersInfo error")}));
        const auto boxes = DialogScript::shown(ShownDialog::MessageBox);
        for (const ShownDialog &box : boxes) {
            QCOMPARE(box.kind, int(MsgKind::Warning));
            QCOMPARE(box.caption, QStringLiteral("提示"));
            QCOMPARE(box.buttons, MsgButtons::OK);
        }
        // The account line shows what was kept (0 and empty at start).
        QCOMPARE(accountLine(window), QStringLiteral("账户：zhang   余额：0点   "));
        QCOMPARE(m_sim.journalSize(), 5);
    }

    void balanceThatDoesNotConvertIsReportedAndEndsTheSequence()
    {
        SimAccount a = account();
        // One point is 0.01 in the balance text, as 43.21 stands for 4321 points. The third
        // decimal would make this 1234.5 points, which is not a whole number.
        a.balanceText = QStringLiteral("12.345");
        m_sim.addAccount(a);
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        QCOMPARE(messageTexts().size(), 1);
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Error));
        QVERIFY2(DialogScript::last().text.contains(QStringLiteral("12.345")), qPrintable(DialogScript::last().text));
        // A balance that cannot be converted stops the sequence after its first query, unlike a
        // lost answer, after which the other four are still sent.
        QCOMPARE(journalCommands(), QStringList{QStringLiteral("QueryBalance")});
        QCOMPARE(Session::BalancePoints, 0);
        // The progress text and the wait cursor have to be cleared on this early way out too, or
        // the window would look busy for good.
        QCOMPARE(label(window, "pnlDisplay")->text(), QString());
        QVERIFY(!QApplication::overrideCursor());
    }

    void offlineSendsNoRequest()
    {
        // The name is set on purpose: the labels below still show the offline texts, so IsOnline
        // decides and not the presence of a name.
        Session::LoginName = QStringLiteral("zhang");
        Session::IsOnline = false;
        TFrmMain window;
        showAndSettle(window);
        // There is no event to wait for when nothing should happen, so the test gives a stray
        // request 200 ms to arrive before it counts.
        QTest::qWait(200);
        QCOMPARE(accountLine(window), QString());
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("脱机使用"));
        QCOMPARE(window.boxTree()->topLevelItem(0)->text(0), QStringLiteral("短信管理"));
        QCOMPARE(Session::MobilePageChars, 0);
        QCOMPARE(Session::LongSmsMaxChars, 0);
        QCOMPARE(Session::LongSmsFeeChars, 0);
        QCOMPARE(m_sim.journalSize(), 0);
    }

    void versionStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1 latest") << 1 << QString();
        // The standard account has no update address here, and state 2 then passes without a
        // notice. The test after this one gives an address.
        QTest::newRow("2 upgrade without address") << 2 << QString();
        QTest::newRow("3 manual upgrade")
            << 3
            << QStringLiteral("已经有新的软件版本发布，但现使用版本不支持自动升级！请联系服务商或网站下载最新版本！");
        QTest::newRow("4 unknown") << 4 << QString();
    }

    void versionStates()
    {
        QFETCH(int, state);
        QFETCH(QString, notice);
        SimAccount a = account();
        a.versionState = quint8(state);
        m_sim.addAccount(a);
        // The file has to exist before the window is shown, because the last start-up query sends
        // the version read from it.
        QFile version(m_home->file(QStringLiteral("systemv.dll")));
        QVERIFY(version.open(QIODevice::WriteOnly));
        version.write("[SysOption]\r\nversion=1.0.0.336\r\n");
        version.close();
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        QTRY_COMPARE(m_sim.journalSize(), 5);
        // The version query is the fifth and last, so last() is the entry that carries the
        // clientVersion field.
        QCOMPARE(m_sim.journal().last().fields.value(QStringLiteral("clientVersion")).toString(),
                 QStringLiteral("1.0.0.336"));
        if (notice.isEmpty()) {
            QVERIFY(messageTexts().isEmpty());
        } else {
            QCOMPARE(messageTexts(), QStringList{notice});
            QCOMPARE(DialogScript::last().caption, QStringLiteral("系统提示"));
            QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
        }
        // The account line is already drawn when the version notice is open.
        QVERIFY(accountLine(window).startsWith(QStringLiteral("账户：zhang   余额：100000点")));
        QCOMPARE(label(window, "pnlDisplay")->text(), QString());
    }

    void upgradeStateRunsTheUpdaterOnTheSessionAddress()
    {
        UpdateServer server;
        QVERIFY(server.start());
        QVERIFY(server.put(QStringLiteral("help.html"), "new help"));
        // The manifest lists one file, help.html, with a date and its download address. The
        // gateway's answer points to the manifest, the manifest points to the file, and the file
        // ends up in the program folder.
        QVERIFY(server.put(QStringLiteral("UpdateConfig.ini"),
                           ManifestSection(QStringLiteral("help"), QStringLiteral("help.html"),
                                           QStringLiteral("2024-05-02"), server.url(QStringLiteral("help.html")))));
        SimAccount a = account();
        a.versionState = 2;
        a.updateUrl = server.url(QStringLiteral("UpdateConfig.ini"));
        m_sim.addAccount(a);
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        // The update goes on after the showing steps, so the test waits for its closing message
        // before it looks at the files.
        QTRY_VERIFY(messageTexts().contains(QStringLiteral("下载升级文件完成！")));
        QFile help(m_home->file(QStringLiteral("help.html")));
        QVERIFY(help.open(QIODevice::ReadOnly));
        QCOMPARE(help.readAll(), QByteArray("new help"));
        // The downloaded manifest must not remain in the program folder after the update.
        QVERIFY(!QFile::exists(m_home->file(QStringLiteral("UpdateConfig.ini"))));
        QCOMPARE(Session::UpdateUrl, a.updateUrl);
    }

    void balanceCommandOnline_data()
    {
        QTest::addColumn<qint64>("points");
        QTest::newRow("43.21") << qint64(4321);
        // 2147483648 is one more than the largest signed 32-bit number, so a balance squeezed
        // through an int on the way would come out wrong.
        QTest::newRow("21474836.48, beyond 32 bits") << qint64(2147483648LL);
        QTest::newRow("99999999.99, the widest text") << qint64(9999999999LL);
    }
    void balanceCommandOnline()
    {
        QFETCH(qint64, points);
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        // The balance changes after the start-up queries, which brought 100000. The new number can
        // therefore only come from the command's own query.
        m_sim.setBalancePoints(QString::fromLatin1(kAccount), points);
        m_sim.clearJournal();
        window.command(QStringLiteral("mniGetBalance"))->trigger();
        // The trigger returns after the answer has been handled, so the journal and the session
        // can be checked without waiting.
        QCOMPARE(journalCommands(), QStringList{QStringLiteral("QueryBalance")});
        QVERIFY(messageTexts().isEmpty());
        QCOMPARE(Session::BalancePoints, points);
        QVERIFY2(accountLine(window).startsWith(QStringLiteral("账户：zhang   余额：%1点").arg(points)),
                 qPrintable(accountLine(window)));
    }

    void balanceCommandFailureKeepsTheOldBalance()
    {
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        // The fault is set once the window has settled, so the start-up queries succeed and only
        // the command's query fails.
        SimFaults broken;
        broken.closeWithoutAnswer = true;
        m_sim.setFaults(broken);
        window.command(QStringLiteral("mniGetBalance"))->trigger();
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("查询余额失败！")});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
        // A failed query leaves both the session value and the account line at the last known
        // balance instead of resetting them to 0.
        QCOMPARE(Session::BalancePoints, 100000);
        QVERIFY(accountLine(window).startsWith(QStringLiteral("账户：zhang   余额：100000点")));
    }

    void balanceCommandOfflineCancelledLoginSendsNothing()
    {
        TFrmMain window;
        showAndSettle(window);
        // Registered before the trigger, because the offline command opens the login dialog and
        // does not return until it closes.
        whenModal<TFrmLogin>(
            [](TFrmLogin *login) { login->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
        window.command(QStringLiteral("mniGetBalance"))->trigger();
        QVERIFY(!Session::IsOnline);
        QTest::qWait(100);
        QCOMPARE(m_sim.journalSize(), 0);
        QCOMPARE(accountLine(window), QString());
    }

    void balanceCommandOfflineLoginRunsTheSequence()
    {
        TFrmMain window;
        showAndSettle(window);
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("脱机使用"));
        // This goes through the real login dialog and the gateway, so here Login is in the
        // journal, unlike in tests that use loggedIn().
        whenModal<TFrmLogin>([](TFrmLogin *login) {
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QString::fromLatin1(kAccount));
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QString::fromLatin1(kPassword));
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        window.command(QStringLiteral("mniGetBalance"))->trigger();
        QVERIFY(Session::IsOnline);
        // Login, the start-up sequence's five queries, then the balance query.
        QCOMPARE(journalCommands(),
                 (QStringList{QStringLiteral("Login"), QStringLiteral("QueryBalance"), QStringLiteral("GetTagentInfo"),
                              QStringLiteral("GetSMSFeeInfo"), QStringLiteral("getLONGSMSINFO"),
                              QStringLiteral("GetClientNewVersInfo"), QStringLiteral("QueryBalance")}));
        QCOMPARE(accountLine(window), QStringLiteral("账户：zhang   余额：100000点   ") + QString::fromUtf8(kAgent));
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("当前登录用户：zhang"));
    }

    // The start-up queries and "余额查询" wait for a slow gateway off the
    // window's thread: the window's timers go on meanwhile, and the account
    // line comes out as before.
    void queriesLeaveTheWindowAnswering()
    {
        loggedIn();
        SimFaults slow;
        // With five queries the start-up takes at least 1.25 seconds, during which a 20 ms timer
        // can fire dozens of times. The check asks for more than zero, so a slow machine does not
        // fail it.
        slow.answerDelayMs = 250;
        m_sim.setFaults(slow);
        TFrmMain window;
        int ticksWhileQuerying = 0;
        // Declared after the window and therefore destroyed before it, so the lambda cannot reach
        // a window that is gone.
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Ticks count only while the progress text is showing. Ticks before or after the
            // sequence would prove nothing about the window during the queries.
            if (!label(window, "pnlDisplay")->text().isEmpty()) // the sequence shows its progress
                ++ticksWhileQuerying;
        });
        ticker.start();
        showAndSettle(window);
        QTRY_VERIFY(label(window, "pnlDisplay")->text().isEmpty());
        QVERIFY2(ticksWhileQuerying > 0, "the window stood still during the start-up queries");
        QCOMPARE(accountLine(window), QStringLiteral("账户：zhang   余额：100000点   ") + QString::fromUtf8(kAgent));
        QCOMPARE(m_sim.journalSize(), 5);

        int ticksDuringTheQuery = 0;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticksDuringTheQuery; });
        m_sim.setBalancePoints(QString::fromLatin1(kAccount), 777);
        window.command(QStringLiteral("mniGetBalance"))->trigger(); // returns once the answer is in
        QVERIFY2(ticksDuringTheQuery > 0, "the window stood still during 余额查询");
        QCOMPARE(Session::BalancePoints, 777);
        QVERIFY(messageTexts().isEmpty());
    }

    // The exit while the start-up queries wait for a silent gateway ends
    // them at once, without a warning for each query left.
    void exitEndsTheStartupQueriesAtOnce()
    {
        loggedIn();
        m_dm->BCS_API()->ReadTimeoutMs = 120000; // a cancel that did not work would wait this long
        SimFaults silent;
        // The simulator accepts the request and never answers, so the first query stays open until
        // it is cancelled or its time runs out.
        silent.silent = true;
        m_sim.setFaults(silent);
        TFrmMain window;
        bool exited = false;
        auto *poll = new QTimer(&window);
        connect(poll, &QTimer::timeout, this, [&, poll] {
            // The exit waits for the first request to arrive, so that it falls in the middle of a
            // running query and not before the sequence has begun.
            if (m_sim.journalSize() < 1)
                return;
            poll->stop();
            // The answer is queued first, because ExitClick asks its question before it returns.
            DialogScript::queueMsgBoxAnswer(mrOk);
            exited = window.ExitClick();
        });
        poll->start(10);
        QElapsedTimer clock;
        clock.start();
        window.show();
        // showAndSettle is not used here, as its wait is shorter than these 20 seconds and the
        // exit has to happen while the showing steps are still running.
        QTRY_VERIFY_WITH_TIMEOUT(exited, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!label(window, "pnlDate")->text().isEmpty(), 20000);
        // 60 seconds is half of the read timeout set above, so a query that ran into its timeout
        // would be noticed.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        // The exit question is the sole box: the cancelled query gives no failure message.
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("是否确定退出系统？")});
        QCOMPARE(m_sim.journalSize(), 1); // the queries after the first were not sent
    }

    void changeUserRunsTheSequenceForTheNewAccount()
    {
        loggedIn();
        SimAccount other = account();
        other.name = QStringLiteral("li");
        other.password = QStringLiteral("another");
        other.balancePoints = 2500;
        other.agent = QStringLiteral("另一家服务商");
        m_sim.addAccount(other);
        TFrmMain window;
        showAndSettle(window);
        // The window is logged in as zhang when the dialog opens, so the callback has to replace
        // the user name as well as the password.
        whenModal<TFrmLogin>([](TFrmLogin *login) {
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QStringLiteral("li"));
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QStringLiteral("another"));
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        window.command(QStringLiteral("mniChangeUser"))->trigger();
        // The name, balance and agent all belong to li, so nothing from zhang's session is left in
        // the line.
        QCOMPARE(accountLine(window), QStringLiteral("账户：li   余额：2500点   另一家服务商"));
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("当前登录用户：li"));
    }

    // The account name and the agent text from the gateway are shown as
    // text, whatever they look like.
    void accountTextsAreShownAsTyped()
    {
        loggedIn();
        SimAccount other = account();
        other.name = QStringLiteral("<b>li</b>");
        other.password = QStringLiteral("another");
        other.agent = QStringLiteral("<i>服务商</i>");
        m_sim.addAccount(other);
        TFrmMain window;
        showAndSettle(window);
        whenModal<TFrmLogin>([](TFrmLogin *login) {
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QStringLiteral("<b>li</b>"));
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QStringLiteral("another"));
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        window.command(QStringLiteral("mniChangeUser"))->trigger();
        QCOMPARE(accountLine(window), QStringLiteral("账户：<b>li</b>   余额：100000点   <i>服务商</i>"));
        for (const char *name : {"lblDisplay", "pnlLoginName"}) {
            QLabel *shown = label(window, name);
            // Comparing text() is not enough, since a QLabel returns the string it was given even
            // when it draws it as rich text. With the default format it does so when the text
            // looks like markup, as <b>li</b> does. The label therefore has to be set to plain
            // text or hold a text that does not look rich.
            QVERIFY2(shown->textFormat() == Qt::PlainText || !Qt::mightBeRichText(shown->text()), name);
        }
    }

    // A failed attempt for another account, then Cancel: the session stays
    // on the account it is logged in with, for the gateway and for the lock.
    void changeUserCancelledKeepsTheSession()
    {
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        whenModal<TFrmLogin>([](TFrmLogin *login) {
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QStringLiteral("li"));
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QStringLiteral("mistyped"));
            // The click returns after the gateway has refused the login and the scripted message
            // box has been answered. The dialog is still open then, so Cancel can follow in the
            // same callback.
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
            login->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        // The callback has not run yet at this point, as it needs the event loop that the trigger
        // starts. Clearing here removes what the start-up left and nothing of the login attempt.
        DialogScript::clearShown();
        m_sim.clearJournal();
        window.command(QStringLiteral("mniChangeUser"))->trigger();
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("用户名或密码错误")});
        QCOMPARE(Session::LoginName, QString::fromLatin1(kAccount));
        QCOMPARE(Session::LoginPassword, QString::fromLatin1(kPassword));
        QVERIFY(Session::IsOnline);

        // The session values alone do not show which account the gateway connection uses. A new
        // balance for zhang that arrives in the session proves that the failed attempt for li did
        // not replace the credentials.
        m_sim.setBalancePoints(QString::fromLatin1(kAccount), 4321);
        window.command(QStringLiteral("mniGetBalance"))->trigger();
        QCOMPARE(Session::BalancePoints, 4321);
        QCOMPARE(label(window, "pnlLoginName")->text(), QStringLiteral("当前登录用户：zhang"));
    }

    // Auto-login belongs to the program's start: "切换用户" with a remembered
    // account and AutoLogin=1 waits for the user, who can pick another one,
    // and a later login keeps AutoLogin stored as it was.
    void changeUserDoesNotLogTheRememberedAccountBackIn()
    {
        loggedIn();
        // A remembered name, a stored password and both flags together are what auto-login needs,
        // so the dialog has every reason to log in by itself.
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QString::fromLatin1(kAccount)));
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QString::fromLatin1(kPassword)));
        SimAccount other = account();
        other.name = QStringLiteral("li");
        other.password = QStringLiteral("another");
        m_sim.addAccount(other);
        TFrmMain window;
        showAndSettle(window);
        m_sim.clearJournal();
        // The starting values are the failing ones: if the dialog never opened, -1 and true would
        // fail the checks below.
        int loginsWhileOpen = -1;
        bool timerRuns = true;
        whenModal<TFrmLogin>([this, &loginsWhileOpen, &timerRuns](TFrmLogin *login) {
            // This wait runs the event loop inside the open dialog, so an auto-login timer would
            // have its chance to fire.
            QTest::qWait(600); // three times the auto-login delay
            loginsWhileOpen = m_sim.journalSize();
            timerRuns = login->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive();
            login->findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QStringLiteral("li"));
            login->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QStringLiteral("another"));
            login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        window.command(QStringLiteral("mniChangeUser"))->trigger();
        QCOMPARE(loginsWhileOpen, 0);
        QVERIFY(!timerRuns);
        QCOMPARE(Session::LoginName, QStringLiteral("li"));
        // The journal was cleared before the dialog opened, so its first entry has to be the login
        // of li. An automatic login of zhang would stand there instead.
        QCOMPARE(journalCommands().value(0), QStringLiteral("Login"));
        QCOMPARE(m_sim.journal().value(0).account, QStringLiteral("li"));
        QVERIFY(Config::flag(ConfigKey::AutoLogin));
    }

    void exitConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exits");
        QTest::newRow("ok") << int(mrOk) << true;
        QTest::newRow("cancel") << int(mrCancel) << false;
    }

    void exitConfirmation()
    {
        QFETCH(int, answer);
        QFETCH(bool, exits);
        TFrmMain window;
        showAndSettle(window);
        // The spy is connected before the trigger, because the signal comes while the command is
        // still running.
        QSignalSpy closed(&window, &TFrmMain::closedForGood);
        DialogScript::queueMsgBoxAnswer(answer);
        window.command(QStringLiteral("btnExit"))->trigger();
        const ShownDialog question = DialogScript::last();
        QCOMPARE(question.text, QStringLiteral("是否确定退出系统？"));
        QCOMPARE(question.caption, QStringLiteral("提示"));
        QCOMPARE(question.buttons, MsgButtons::OkCancel);
        // One row answers OK and the other Cancel. On Cancel no signal is sent, the window stays
        // visible and the database stays open.
        QCOMPARE(closed.count(), exits ? 1 : 0);
        QCOMPARE(window.exitConfirmed(), exits);
        QCOMPARE(window.isVisible(), !exits);
        // The database is closed for the compaction only when the program ends.
        QCOMPARE(m_dm->ADOConnection().isOpen(), !exits);
    }

    // The exit keeps the window's place, size and splitters for the next run;
    // a stored layout that is not Qt's (a hand edit) leaves the defaults.
    void layoutIsKeptBetweenRuns()
    {
        QRect placed;
        QList<int> contactSizes, boxSizes;
        {
            // The inner block destroys the first window before the second is created, as between
            // two runs of the program.
            TFrmMain window;
            showAndSettle(window);
            window.setGeometry(60, 40, 720, 520); // made no smaller than the window's minimum
            placed = window.geometry();
            QCOMPARE(placed.topLeft(), QPoint(60, 40));
            auto *contacts = window.findChild<QSplitter *>(QStringLiteral("splContacts"));
            auto *boxes = window.findChild<QSplitter *>(QStringLiteral("splSmsManage"));
            contacts->setSizes({310, 400});
            boxes->setSizes({150, 560});
            // A splitter fits requested sizes to the room it has and to its minimum sizes, so the
            // test keeps what was really set and not the numbers it asked for.
            contactSizes = contacts->sizes();
            boxSizes = boxes->sizes();
            DialogScript::queueMsgBoxAnswer(mrOk);
            QVERIFY(window.ExitClick());
        }
        QVERIFY(!Config::text(ConfigKey::MainWindowGeometry).isEmpty());
        {
            TFrmMain window;
            showAndSettle(window);
            QCOMPARE(window.geometry(), placed);
            QCOMPARE(window.findChild<QSplitter *>(QStringLiteral("splContacts"))->sizes(), contactSizes);
            QCOMPARE(window.findChild<QSplitter *>(QStringLiteral("splSmsManage"))->sizes(), boxSizes);
        }
        // One value is not an encoded layout at all, and the other is a list with an empty middle
        // part. Both have to be refused without an invalid geometry or a collapsed first pane.
        QVERIFY(Config::setText(ConfigKey::MainWindowGeometry, QStringLiteral("not a layout")));
        QVERIFY(Config::setText(ConfigKey::MainWindowSplitters, QStringLiteral("x,,y")));
        TFrmMain fresh;
        showAndSettle(fresh);
        QVERIFY(fresh.geometry().isValid());
        QCOMPARE(fresh.findChild<QSplitter *>(QStringLiteral("splContacts"))->sizes().size(), 2);
        QVERIFY(fresh.findChild<QSplitter *>(QStringLiteral("splContacts"))->sizes().value(0) > 0);
    }

    void exitFromTheTrayWaitsForAnOpenDialog()
    {
        TFrmMain window;
        showAndSettle(window);
        bool exitRefused = false;
        whenModal<QDialog>([&](QDialog *dialog) {
            // The OK is queued although no question should appear. If ExitClick did ask, it would
            // be told to exit and the checks below would fail.
            DialogScript::queueMsgBoxAnswer(mrOk);
            exitRefused = !window.ExitClick();
            // Closing the dialog lets the trigger below return.
            dialog->reject();
        });
        window.command(QStringLiteral("N8"))->trigger(); // the About box, modal
        QVERIFY(exitRefused);
        QVERIFY(!window.exitConfirmed());
        QVERIFY(window.isVisible());
        QVERIFY(DialogScript::shown(ShownDialog::MessageBox).isEmpty());
        QVERIFY(m_dm->ADOConnection().isOpen());
    }

    void lockHidesTheWindowUntilUnlocked()
    {
        // The unlock compares with the session's password, so the test needs a session that has
        // one.
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        m_sim.clearJournal();
        // This answers the notice shown before the lock. OK goes on to lock, and Cancel leaves the
        // window open, as lockCancelledStaysOpen checks.
        DialogScript::queueMsgBoxAnswer(mrOk);
        bool hiddenWhileLocked = false;
        bool trayMenuLocked = false;
        bool restoreRefused = false;
        whenModal<TLockSysFrm>([&](TLockSysFrm *lock) {
            hiddenWhileLocked = !window.isVisible();
            // The notification-area menu cannot reach the program past the lock.
            trayMenuLocked = true;
            // The flag starts true and stays so only if all four commands are disabled, so one
            // enabled command is enough to fail the test.
            for (const char *name : {"N35", "N37", "N9", "N1"})
                trayMenuLocked = trayMenuLocked && !window.command(QString::fromLatin1(name))->isEnabled();
            // Emits the icon's signal directly, since there is no real icon to click. The window
            // has to stay hidden, or the lock could be passed without the password.
            window.desktop()->activated(); // a click on the notification-area icon
            restoreRefused = !window.isVisible();
            lock->findChild<QLineEdit *>(QStringLiteral("EdtPassWord"))->setText(QString::fromLatin1(kPassword));
            lock->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
        });
        window.command(QStringLiteral("btnLockScreen"))->trigger();
        // The lock notice is the first box because the start-up queries succeed without showing
        // one.
        QCOMPARE(DialogScript::shown(ShownDialog::MessageBox).first().text,
                 QStringLiteral("锁屏后，把鼠标移动到最右边，可登录解除锁屏！"));
        QVERIFY(hiddenWhileLocked);
        QVERIFY(trayMenuLocked);
        QVERIFY(restoreRefused);
        QVERIFY(window.isVisible());
        QVERIFY(window.command(QStringLiteral("N35"))->isEnabled());
        // Shown again: the showing steps run again, the queries among them.
        QTRY_COMPARE(m_sim.journalSize(), 5);
    }

    // The notification area keeps the window as it was: bringing it back
    // shows it without its showing steps (no queries, no festival popups);
    // only the creation and an unlock run them.
    void restoringFromTheNotificationAreaRunsNoShowingSteps()
    {
        loggedIn();
        TFrmMain window;
        showAndSettle(window);
        QTRY_COMPARE(m_sim.journalSize(), 5);
        m_sim.clearJournal();
        // The spy starts after the window has settled, so the signal from its first showing is not
        // counted.
        QSignalSpy shown(&window, &TFrmMain::windowShown);
        window.hide(); // as the notification area keeps it
        window.command(QStringLiteral("N35"))->trigger();
        QVERIFY(window.isVisible());
        QTest::qWait(200); // a query would have reached the simulator by now
        QCOMPARE(m_sim.journalSize(), 0);
        QCOMPARE(shown.count(), 0);
    }

    void lockCancelledStaysOpen()
    {
        TFrmMain window;
        showAndSettle(window);
        DialogScript::queueMsgBoxAnswer(mrCancel);
        window.command(QStringLiteral("N9"))->trigger();
        QVERIFY(window.isVisible());
        // The trigger has returned, so a lock window opened in spite of the Cancel would be among
        // the top-level widgets.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *top : windows)
            QVERIFY(!qobject_cast<TLockSysFrm *>(top));
    }

    void commandsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("系统设置 menu") << QStringLiteral("N3") << QStringLiteral("TfrmSysSet");
        QTest::newRow("系统设置 toolbar") << QStringLiteral("btnSysSet") << QStringLiteral("TfrmSysSet");
        QTest::newRow("密码修改") << QStringLiteral("N5") << QStringLiteral("TFrmEditPassWord");
        QTest::newRow("数据库备份") << QStringLiteral("mniBackup") << QStringLiteral("TfrmDataBaseBackup");
        QTest::newRow("数据库还原") << QStringLiteral("mniResume") << QStringLiteral("TfrmDataBaseBackup");
        QTest::newRow("关于") << QStringLiteral("N8") << QStringLiteral("TAboutBox");
        QTest::newRow("关于 from the tray menu") << QStringLiteral("N37") << QStringLiteral("TAboutBox");
    }

    void commandsOpenTheirDialogs()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialogClass);
        TFrmMain window;
        showAndSettle(window);
        QString opened;
        // QDialog matches any modal dialog, so a wrong one is closed too and shows up as a wrong
        // class name instead of a hanging test.
        whenModal<QDialog>([&](QDialog *dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        QAction *action = window.command(command);
        QVERIFY(action->isEnabled());
        action->trigger();
        // The name stays empty if the command opened nothing, which fails this comparison.
        QCOMPARE(opened, dialogClass);
    }

    void databaseInitialisationAsksFirst()
    {
        TFrmMain window;
        showAndSettle(window);
        // Cancel ends the command at its question, so the test checks the wording without starting
        // the initialisation.
        DialogScript::queueMsgBoxAnswer(mrCancel);
        window.command(QStringLiteral("mniDataInitialize"))->trigger();
        QCOMPARE(DialogScript::last().text, QStringLiteral("是否确定初始化数据库？"));
        QCOMPARE(DialogScript::last().caption, QStringLiteral("警告"));
    }

    void skinChoiceIsAppliedAndRemembered()
    {
        // This replaces the data module, so it has to come before the window is created.
        withShippedSkins();
        TFrmMain window;
        showAndSettle(window);
        // The chooser below picks row 1, the second skin, which exists only if at least two were
        // found.
        QVERIFY(m_dm->skins().count() >= 2);
        whenModal<SkinChooser>([](SkinChooser *chooser) {
            chooser->findChild<QListWidget *>(QStringLiteral("lstSkins"))->setCurrentRow(1);
            chooser->accept();
        });
        window.command(QStringLiteral("N6"))->trigger();
        QCOMPARE(m_dm->activeSkinIndex(), 1);
        // The choice is stored as the skin's file name and not as a number, in spite of the key's
        // name. The folder's order can thus change without changing the remembered skin.
        QCOMPARE(Config::text(ConfigKey::DefaultSkinIndex), m_dm->skins().at(1).fileName);
    }

    void skinChoiceCancelledChangesNothing()
    {
        TFrmMain window;
        showAndSettle(window);
        const int before = m_dm->activeSkinIndex();
        whenModal<SkinChooser>([](SkinChooser *chooser) { chooser->reject(); });
        window.command(QStringLiteral("N6"))->trigger();
        QCOMPARE(m_dm->activeSkinIndex(), before);
        // This test makes no choice, so Charm.skn is what the setting reads before one is stored,
        // and cancelling must leave it so.
        QCOMPARE(Config::text(ConfigKey::DefaultSkinIndex), QStringLiteral("Charm.skn"));
    }
};

QTEST_MAIN(TestShellSession)
#include "TestShellSession.moc"
