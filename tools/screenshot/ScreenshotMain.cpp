// Renders the windows of MoYun to PNG files without a display: each window is
// created as the program creates it, laid out at its normal size and grabbed.
//
//   moyun-screenshot OUTDIR

#include "app/ui/About.h"
#include "app/ui/Main.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: moyun-screenshot OUTDIR\n", stderr);
        return 64;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    bool ok = true;

    TFrmMain window;
    window.resize(1100, 720);
    ok &= save(&window, folder, QStringLiteral("main-contacts"));
    window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"))->setCurrentIndex(1);
    ok &= save(&window, folder, QStringLiteral("main-messages"));

    TAboutBox about(window.clientVersion(), &window);
    ok &= save(&about, folder, QStringLiteral("about"));
    return ok ? 0 : 1;
}
