#pragma once

#include "GatewaySimulator.h"
#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "gateway/BCS_API.h"
#include "support/ScratchHome.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A program folder of its own, the gateway simulator on a free loopback port,
// the data module pointed at it, and the shared dialogs scripted: every
// message box is recorded instead of shown.
struct LoginEnvironment {
    static constexpr const char *Account = "alice";
    static constexpr const char *Password = "secret1";

    ScratchHome home;
    GatewaySimulator sim;
    std::unique_ptr<TDMMYN> dm;

    LoginEnvironment()
    {
        SimAccount account;
        account.name = QString::fromLatin1(Account);
        account.password = QString::fromLatin1(Password);
        sim.addAccount(account);
        QString error;
        if (!sim.start(0, &error))
            qFatal("simulator does not start: %s", qPrintable(error));
        qputenv("MOYUN_GATEWAY", QByteArray("127.0.0.1:") + QByteArray::number(sim.port()));
        DialogScript::enable();
        createDataModule();
        Session::LoginName.clear();
        Session::LoginPassword.clear();
        Session::IsOnline = false;
    }

    ~LoginEnvironment()
    {
        dm.reset();
        DialogScript::disable();
        qunsetenv("MOYUN_GATEWAY");
    }

    // The data module reads Config.ini when it is created: a test that
    // prepares settings for it creates it again.
    void createDataModule()
    {
        dm.reset();
        dm = std::make_unique<TDMMYN>();
        TBCS_API &client = *dm->BCS_API();
        client.ConnectTimeoutMs = 5000;
        client.ReadTimeoutMs = 3000;
        client.WriteTimeoutMs = 3000;
    }

    void addAccount(const QString &name, const QString &password, int state)
    {
        SimAccount account;
        account.name = name;
        account.password = password;
        account.state = quint8(state);
        sim.addAccount(account);
    }

    QStringList journalCommands() const
    {
        QStringList commands;
        for (const SimJournalEntry &entry : sim.journal())
            commands << entry.command + QLatin1Char(':') + entry.account;
        return commands;
    }
};

// Drops the warnings that only say the offscreen platform cannot shape or
// fade a window, and those of message boxes answered by default, so that a
// failure stands out in the test's output. Call it from initTestCase().
inline void QuietTestOutput()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && (text.startsWith(QLatin1String("This plugin does not support")) ||
                                     text.startsWith(QLatin1String("DialogScript: no answer queued"))))
            return;
        if (previous)
            previous(type, context, text);
    });
}

// The texts of the message boxes shown since the last clear.
inline QStringList shownMessages()
{
    QStringList texts;
    for (const ShownDialog &dialog : DialogScript::shown(ShownDialog::MessageBox))
        texts << dialog.text;
    return texts;
}

template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// What a window did while one of its exchanges waited for the gateway. The
// watch runs on the window's own thread, from its event loop: it sees
// anything only when that loop goes on during the exchange.
struct WhileWaiting {
    bool sawTheRequest = false; // the request reached the simulator while the loop ran
    int paints = 0;             // paint events of the window after an update() meanwhile
    std::function<void()> then; // run once the window has been seen painting (e.g. click "取消")
};

// Counts the paint events of one widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Watches window from now on: once the simulator holds `requests` requests,
// asks the window to repaint and records in seen whether it did, then runs
// seen.then. Gives up after 20 s.
inline void WatchWhileTheGatewayWaits(GatewaySimulator &sim, QWidget *window, int requests, WhileWaiting &seen)
{
    auto *poll = new QTimer;
    auto *paints = new PaintCounter(window);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QPointer<QWidget> watched(window);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, paints, started, watched, &sim, requests, &seen] {
        const bool givenUp = started->elapsed() > 20000 || !watched;
        if (!givenUp && !seen.sawTheRequest) {
            if (sim.journalSize() >= requests) {
                seen.sawTheRequest = true;
                paints->count = 0;
                watched->update();
            }
            return;
        }
        if (!givenUp && paints->count == 0)
            return; // the paint is still to come
        seen.paints = paints->count;
        poll->stop();
        poll->deleteLater();
        delete paints;
        if (seen.then)
            seen.then();
    });
    poll->start(10);
}
