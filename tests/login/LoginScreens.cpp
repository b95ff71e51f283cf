// Renders the login, password, lock and settings windows to PNG files
// without a display, with the program's skin applied, for looking at them.
//
//   login_screens OUTDIR

#include "app/Session.h"
#include "app/ui/EditPassWord.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/NetSet.h"
#include "app/ui/SysSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

bool save(QWidget *window, const QString &folder, const QString &name)
{
    window->show();
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = window->grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << file << '\n';
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("MOYUN_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    // Without a display by default; QT_QPA_PLATFORM picks another platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: login_screens OUTDIR\n", stderr);
        return 64;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    // The pictures shipped beside the programs.
    QDir().mkpath(home.path() + QStringLiteral("/SysImages"));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/SysImages/lock-ink-mountains.jpg"),
                home.path() + QStringLiteral("/SysImages/lock-ink-mountains.jpg"));
    TDMMYN dataModule;
    bool ok = true;

    TFrmLogin login;
    login.findChild<QLineEdit *>(QStringLiteral("edtUserName"))->setText(QStringLiteral("张三"));
    ok &= save(&login, folder, QStringLiteral("login"));
    login.resize(600, 300);
    ok &= save(&login, folder, QStringLiteral("login-wide"));

    TFrmEditPassWord password;
    ok &= save(&password, folder, QStringLiteral("edit-password"));

    TfrmNetSet netSet;
    ok &= save(&netSet, folder, QStringLiteral("netset-direct"));
    netSet.findChild<QComboBox *>(QStringLiteral("cbbType"))->setCurrentIndex(1);
    ok &= save(&netSet, folder, QStringLiteral("netset-socks5"));

    auto *sysSet = new TfrmSysSet;
    ok &= save(sysSet, folder, QStringLiteral("sysset-login"));
    auto *pages = sysSet->findChild<QTabWidget *>(QStringLiteral("pgcSysSet"));
    pages->setCurrentIndex(1);
    ok &= save(sysSet, folder, QStringLiteral("sysset-start"));
    pages->setCurrentIndex(2);
    ok &= save(sysSet, folder, QStringLiteral("sysset-other"));
    sysSet->close();

    Session::LoginName = QStringLiteral("张三");
    TLockSysFrm lock;
    lock.setShowAnimation(TLockSysFrm::ShowAnimation::Activate);
    lock.resize(1280, 720);
    ok &= save(&lock, folder, QStringLiteral("lock"));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(lock.findChild<QFrame *>(QStringLiteral("bsSkinPanel1")), &enter);
    ok &= save(&lock, folder, QStringLiteral("lock-panel"));
    return ok ? 0 : 1;
}
