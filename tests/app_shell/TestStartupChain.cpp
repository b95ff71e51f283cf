// The start-up chain in this process: the data module, the database, the
// login dialog and the main window, with scripted shared dialogs.

#include "app/Session.h"
#include "app/ui/Login.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/Startup.h"
#include "support/ScratchHome.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace {

int g_windowsCreated = 0;

// Runs fn on the login dialog once it is open.
void whenLoginIsOpen(std::function<void(TFrmLogin *)> fn)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fn] {
        if (auto *login = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            fn(login);
        }
    });
    poll->start(20);
}

} // namespace

class TestStartupChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("MOYUN_TIP_PAGE_URL", "");
        qputenv("MOYUN_GATEWAY", "127.0.0.1:9"); // nothing is asked of a gateway here
        RegisterMainWindowPart([](TFrmMain &) -> QObject * {
            ++g_windowsCreated;
            return nullptr;
        });
    }

    void init()
    {
        DialogScript::enable();
        g_windowsCreated = 0;
        Session::IsOnline = false;
    }

    void cleanup() { DialogScript::disable(); }

    void failedOpenEndsBeforeAnyWindow()
    {
        ScratchHome home(false); // no MoYun.mdb
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(runStartupChain(*app), 1);
        QCOMPARE(g_windowsCreated, 0);
        // The engine's message was shown (information, "提示").
        QCOMPARE(DialogScript::shown(ShownDialog::MessageBox).size(), 1);
        QCOMPARE(DialogScript::last().caption, QStringLiteral("提示"));
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
        QVERIFY(!FrmMain());
    }

    void unreadableConfigIsSaidAtTheStart()
    {
        // A FIFO as Config.ini neither hangs the start nor passes in silence.
        ScratchHome home(false);
        QVERIFY(::mkfifo(QFile::encodeName(home.file(QStringLiteral("Config.ini"))).constData(), 0600) == 0);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(runStartupChain(*app), 1); // no database here: the chain ends after the warning
        const QList<ShownDialog> boxes = DialogScript::shown(ShownDialog::MessageBox);
        QVERIFY(boxes.size() >= 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("不是普通文件")), qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().kind, int(MsgKind::Warning));
    }

    void cancelledLoginEndsBeforeTheMainWindow()
    {
        ScratchHome home;
        bool loginShown = false;
        whenLoginIsOpen([&](TFrmLogin *login) {
            loginShown = true;
            login->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(runStartupChain(*app), 0);
        QVERIFY(loginShown);
        QCOMPARE(g_windowsCreated, 0);
        QVERIFY(!FrmMain());
    }

    void offlineUseOpensTheMainWindowUntilExit()
    {
        ScratchHome home;
        whenLoginIsOpen(
            [](TFrmLogin *login) { login->findChild<QPushButton *>(QStringLiteral("btnOffLine"))->click(); });
        // Once the main window is there, the exit command is confirmed.
        bool sawWindow = false;
        QTimer exitPoll;
        connect(&exitPoll, &QTimer::timeout, this, [&] {
            TFrmMain *window = FrmMain();
            if (!window || !window->isVisible())
                return;
            exitPoll.stop();
            sawWindow = true;
            DialogScript::queueMsgBoxAnswer(mrOk);
            window->command(QStringLiteral("N4"))->trigger();
        });
        exitPoll.start(50);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QCOMPARE(runStartupChain(*app), 0);
        QVERIFY(sawWindow);
        QCOMPARE(g_windowsCreated, 1);
        QVERIFY(!Session::IsOnline);
        QCOMPARE(DialogScript::last().text, QStringLiteral("是否确定退出系统？"));
        QVERIFY(!FrmMain()); // the window is gone with the chain
    }
};

QTEST_MAIN(TestStartupChain)
#include "TestStartupChain.moc"
