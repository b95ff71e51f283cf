// Renders the windows of MoYun to PNG files without a display: each window is
// created as the program creates it, laid out at its normal size and grabbed.
// The main window is shown offline, as after "脱机使用".
//
//   moyun-screenshot OUTDIR

#include "app/Session.h"
#include "app/ui/About.h"
#include "app/ui/EditPassWord.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/NetSet.h"
#ifdef MOYUN_HAVE_SYSSET
#include "app/ui/SysSet.h"
#endif
#ifdef MOYUN_HAVE_SENDING_UI
#include "sending/ui/SendSms.h"
#include "sending/ui/SmsManagePage.h"
#endif
#include "platform/ui/PopupNotifier.h"
#include "platform/ui/SkinChooser.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = window->grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << file << '\n';
    return ok;
}

// A dialog that frees itself when closed: grabbed, then closed.
template<typename Dialog>
bool saveDialog(const QString &folder, const QString &name)
{
    auto *dialog = new Dialog;
    const bool ok = save(dialog, folder, name);
    dialog->close();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: moyun-screenshot OUTDIR\n", stderr);
        return 64;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    QApplication::setQuitOnLastWindowClosed(false);
    bool ok = true;

#ifdef MOYUN_HAVE_SENDING_UI
    RegisterMainWindowPart(CreateSmsManagePage);
#endif
    TDMMYN dataModule;
    if (!dataModule.OpenDatabase())
        return 1;

    {
        TFrmLogin login;
        ok &= save(&login, folder, QStringLiteral("login"));
    }
    ok &= saveDialog<TfrmNetSet>(folder, QStringLiteral("netset"));
#ifdef MOYUN_HAVE_SYSSET
    ok &= saveDialog<TfrmSysSet>(folder, QStringLiteral("sysset"));
#endif
    {
        TFrmEditPassWord password;
        ok &= save(&password, folder, QStringLiteral("password"));
    }

    Session::LoginName = QStringLiteral("demo");
    Session::IsOnline = false;
    TFrmMain window;
    window.resize(1100, 720);
    ok &= save(&window, folder, QStringLiteral("main-contacts"));
    window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(1);
    ok &= save(&window, folder, QStringLiteral("main-messages"));

#ifdef MOYUN_HAVE_SENDING_UI
    {
        // The account figures the demo gateway reports after a login.
        Session::BalancePoints = 100000;
        Session::MobilePageChars = 70;
        Session::LongSmsMaxChars = 500;
        Session::LongSmsFeeChars = 67;
        Session::IsOnline = true;
        TfrmSendSms send(&window);
        send.InitialTels = QStringLiteral("13800138000,13912345678");
        send.InitialContent = QStringLiteral("您好，明天上午十点开会。");
        ok &= save(&send, folder, QStringLiteral("send"));
        send.close();
        Session::IsOnline = false;
    }
#endif
    {
        TAboutBox about(window.clientVersion(), &window);
        ok &= save(&about, folder, QStringLiteral("about"));
    }
    {
        QList<SkinChooser::Choice> choices;
        for (const SkinItem &item : dataModule.skins().items())
            choices << SkinChooser::Choice{item.description, QString(), false, QPalette()};
        SkinChooser chooser(choices, dataModule.activeSkinIndex(), &window);
        ok &= save(&chooser, folder, QStringLiteral("skins"));
    }
    {
        TLockSysFrm lock;
        lock.setShowAnimation(TLockSysFrm::ShowAnimation::Hide);
        ok &= save(&lock, folder, QStringLiteral("lock"));
    }
    window.popupNotifier()->closeAll();
    return ok ? 0 : 1;
}
