#pragma once

#include "gateway/ExchangeThread.h"

#include <QAction>
#include <QDate>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Clock;
class DesktopIntegration;
class PopupNotifier;
class TBCS_API;
class QAction;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFrmMain;
}

// The main window: the contact page and the message page, the account line,
// the status panels, the menus and the toolbar, the notification-area icon,
// and the start-up sequence that runs after every login.
//
// Every command of the window is a QAction named after the command
// (mniGetBalance, btnSmsSend, mniReceiveSms ...). A command whose window has
// not been built is present but disabled; whoever builds it connects the
// action's triggered() signal and enables it (see enableCommand()).
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The command with this object name (a menu item, toolbar button or popup
    // item), or nullptr.
    QAction *command(const QString &objectName) const;
    // Connects a command to its handler and enables it.
    template<typename Receiver, typename Handler>
    void enableCommand(const QString &objectName, Receiver *receiver, Handler handler);
    // The popup menus: pmnGroup, pmnClientInfo, pmnSendSmss, pmnSmsManage,
    // pmnSmsRecord and the notification-area menu bsknpmnIco.
    QMenu *popupMenu(const QString &objectName) const;

    // The containers of the two pages.
    QTreeWidget *groupTree() const;      // tvGroup
    QTableView *contactGrid() const;     // grdClientInfo
    QTreeWidget *boxTree() const;        // tvSmsManage: root and the five boxes
    QTableView *boxGrid() const;         // bsSkinDBGrid2
    QPlainTextEdit *messageText() const; // mmoSmsCon

    // Status panel pnlDisplay: progress texts of long commands.
    void setStatusText(const QString &text);

    // The installed version this window read at its creation.
    QString clientVersion() const { return m_clientVersion; }
    bool exitConfirmed() const { return m_exitConfirmed; }
    DesktopIntegration *desktop() const { return m_desktop; }
    // The desktop popups (festival and reminder notices).
    PopupNotifier *popupNotifier() const { return m_popups; }

    // The clock the date line is built from; the system's by default. It must
    // outlive the window.
    void setClock(const Clock *clock);
    const Clock &clock() const { return *m_clock; }

    // The gateway client the window's queries go through (the data module's).
    void setGateway(TBCS_API *api) { m_api = api; }

    // The account queries and version check after a login (also after
    // "切换用户" and from EnsureOnline): fills the account line. The queries
    // run off the window's thread, which goes on painting and answering; a
    // call while a sequence runs makes that one start over when it is done.
    void RunStartupSequence();
    // "余额查询": queries the balance again and redraws the account line.
    void mniGetBalanceClick();
    // Redraws lblDisplay from the session's account values.
    void showAccountLine();

    // Exit: asks "是否确定退出系统？"; on OK compacts the database and closes
    // the window for good. Returns false when the user cancelled.
    bool ExitClick();

signals:
    // The window's showing steps ran (at start and after an unlock; not when
    // it comes back from the notification area): pages refill what they show.
    void windowShown();
    // The start-up sequence begins (after every login and every showing):
    // the contact page reloads its view list.
    void startupSequenceStarting();
    // The exit command closed the window: the program ends.
    void closedForGood();
    // "数据库初始化" or "数据库还原" changed the message boxes under the
    // message page: it reads them again.
    void boxesChanged();
    // The clock reached another day while the window ran (midnight, or a
    // wake from suspend on a later day): the date line and the festival
    // popups are those of the new day now.
    void dayChanged(const QDate &day);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpCommands();
    void setUpPopupMenus();
    void setUpBoxTree();
    void setUpGrids();
    void setUpDesktop();
    void fetchTipPage();
    void onTipPageFinished(QNetworkReply *reply);
    void FormShow();
    void tmrNowTimeTimer();
    void showDateLine();
    void checkDate();
    void N11Click();
    void N8Click();
    void N35Click();
    void N6Click();
    void mniChangeUserClick();
    void LockScreenClick();
    void showContextMenu(QWidget *view, const QString &menuName, const QPoint &position);
    void restoreLayout();
    void saveLayout();

    void showWarning(const QString &text, const QString &caption = QStringLiteral("提示"));
    void showError(const QString &text);
    bool confirm(const QString &text);

    std::unique_ptr<Ui::TFrmMain> ui;
    TBCS_API *m_api = nullptr;
    DesktopIntegration *m_desktop = nullptr;
    PopupNotifier *m_popups = nullptr;
    const Clock *m_clock = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QTimer tmrNowTime;
    QString m_clientVersion;
    // The day of the date line; invalid until the window is first shown.
    QDate m_shownDay;
    bool m_exitConfirmed = false;
    // The next showing runs the showing steps: the first one, and the one
    // after an unlock. The notification area only hides and shows the window.
    bool m_showStepsDue = true;
    // The gateway queries of the start-up sequence and of "余额查询"; both
    // are cancelled when the window closes for good.
    WindowExchange m_sequenceExchange;
    WindowExchange m_balanceExchange;
    bool m_sequenceRunning = false;
    bool m_sequenceAgain = false;
    void runStartupSequenceOnce();
};

// A part of the main window built by another subsystem (the contents of the
// message page, of the contact page ...). Each registered factory runs at the
// end of the window's creation: it attaches to the window's containers and
// commands (enableCommand) and returns the object that keeps its state; the
// window owns that object from then on. Register before the window exists
// (the program's entry does, before the start-up chain).
using MainWindowPartFactory = std::function<QObject *(TFrmMain &window)>;
void RegisterMainWindowPart(MainWindowPartFactory factory);

// The main window of the run; nullptr before it is created.
TFrmMain *FrmMain();

// The online check before anything that needs the gateway: when the program
// is offline, shows the login dialog and, after a login, runs the main
// window's start-up sequence. Returns the online flag afterwards.
bool EnsureOnline();

template<typename Receiver, typename Handler>
void TFrmMain::enableCommand(const QString &objectName, Receiver *receiver, Handler handler)
{
    if (QAction *action = command(objectName)) {
        connect(action, &QAction::triggered, receiver, handler);
        action->setEnabled(true);
    }
}
