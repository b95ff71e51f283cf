#include "app/ui/Main.h"

#include "ui_Main.h"

#include "BuildSettings.h"
#include "app/BoxGuard.h"
#include "app/ClientVersion.h"
#include "app/DateLine.h"
#include "app/Session.h"
#include "app/StartupSequence.h"
#include "app/TipPage.h"
#include "app/ui/About.h"
#include "app/ui/DataBaseBackup.h"
#include "app/ui/EditPassWord.h"
#include "app/ui/LockSys.h"
#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SkinEngine.h"
#include "app/ui/SysSet.h"
#include "app/ui/UpdateUnit.h"
#include "app/ui/WaitCursor.h"
#include "gateway/BCS_API.h"
#include "platform/AppPath.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"
#include "platform/ui/DesktopIntegration.h"
#include "platform/ui/PopupNotifier.h"
#include "platform/ui/SkinChooser.h"
#include "platform/ui/WindowActivation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTime>
#include <QUrl>

#include <vector>

namespace {

// Box nodes of the message page: text and icon, in box order 0..4. Each node
// carries its box number in BoxRole; the root carries 5.
struct BoxNode {
    const char *text;
    const char *icon;
};
constexpr BoxNode kBoxNodes[] = {
    {"收信箱", ":/shell/icons/inbox.png"},  {"草稿箱", ":/shell/icons/draft.png"},
    {"发信箱", ":/shell/icons/outbox.png"}, {"已发送", ":/shell/icons/sent.png"},
    {"失败箱", ":/shell/icons/failed.png"},
};
constexpr int kBoxRootIndex = 5;

// Commands this window carries out itself; every other command stays
// disabled until the part that owns it connects it.
const char *const kShellCommands[] = {"N4",
                                      "btnExit",
                                      "N1",
                                      "N11",
                                      "N8",
                                      "N37",
                                      "N35",
                                      "N5",
                                      "mniGetBalance",
                                      "mniChangeUser",
                                      "N6",
                                      "N3",
                                      "btnSysSet",
                                      "N9",
                                      "btnLockScreen",
                                      "mniBackup",
                                      "mniResume",
                                      "mniDataInitialize"};

AccountValues sessionAccountValues()
{
    AccountValues values;
    values.BalancePoints = Session::BalancePoints;
    values.MobilePageChars = Session::MobilePageChars;
    values.LongSmsMaxChars = Session::LongSmsMaxChars;
    values.LongSmsFeeChars = Session::LongSmsFeeChars;
    values.AgentInfo = Session::AgentInfo;
    values.UpdateUrl = Session::UpdateUrl;
    return values;
}

void storeAccountValues(const AccountValues &values)
{
    Session::BalancePoints = values.BalancePoints;
    Session::MobilePageChars = values.MobilePageChars;
    Session::LongSmsMaxChars = values.LongSmsMaxChars;
    Session::LongSmsFeeChars = values.LongSmsFeeChars;
    Session::SetAgentInfo(values.AgentInfo);
    Session::SetUpdateUrl(values.UpdateUrl);
}

// What the window shows while the start-up sequence runs.
class WindowSequenceListener : public StartupSequenceListener
{
public:
    WindowSequenceListener(TFrmMain &window, std::function<void(const QString &, const QString &)> warn)
        : m_window(window), m_warn(std::move(warn))
    {}
    void statusText(const QString &text) override
    {
        m_window.setStatusText(text);
        m_window.repaint();
    }
    void queryFailed(const QString &errorText) override { m_warn(errorText, QStringLiteral("提示")); }
    void manualUpgradeNotice(const QString &text) override { m_warn(text, QStringLiteral("系统提示")); }
    bool runUpdater(const QString &updateUrl) override
    {
        QCoreApplication::processEvents();
        Session::SetUpdateUrl(updateUrl);
        return ShowUpdater(TfrmUpdateUnit::FullMode);
    }

private:
    TFrmMain &m_window;
    std::function<void(const QString &, const QString &)> m_warn;
};

TFrmMain *g_mainWindow = nullptr;

std::vector<MainWindowPartFactory> &partFactories()
{
    static std::vector<MainWindowPartFactory> factories;
    return factories;
}

} // namespace

// The window's pictures live in the resources of this static library.
static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFrmMain>())
{
    initShellResources();
    m_clock = &Clock::system();
    if (DMMYN)
        m_api = DMMYN->BCS_API();
    m_popups = new PopupNotifier(this);
    ui->setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, true);

    setUpCommands();
    setUpPopupMenus();
    setUpBoxTree();
    setUpGrids();

    ui->splContacts->setStretchFactor(1, 1);
    ui->splContacts->setSizes({200, 800});
    ui->splSmsManage->setStretchFactor(1, 1);
    ui->splSmsManage->setSizes({200, 800});
    ui->splSmsRecord->setStretchFactor(0, 3);
    ui->splSmsRecord->setStretchFactor(1, 1);
    restoreLayout();

    // Creation: first page, tip page, version and caption.
    m_exitConfirmed = false;
    ui->MainPageControl->setCurrentIndex(0);
    fetchTipPage();
    m_clientVersion = ReadClientVersion(AppFile(QString::fromLatin1(ClientVersionFile::FileName)));
    Session::ClientVersion = m_clientVersion;
    setWindowTitle(MainWindowCaption(m_clientVersion));

    tmrNowTime.setInterval(1000);
    connect(&tmrNowTime, &QTimer::timeout, this, &TFrmMain::tmrNowTimeTimer);
    tmrNowTime.start();
    tmrNowTimeTimer();

    setUpDesktop();
    // A second start of the program brings the window back from the notification area.
    setProperty(kRestoreOnActivation, true);
    g_mainWindow = this;

    for (const MainWindowPartFactory &factory : partFactories()) {
        if (QObject *part = factory(*this); part && !part->parent())
            part->setParent(this);
    }
}

void RegisterMainWindowPart(MainWindowPartFactory factory)
{
    partFactories().push_back(std::move(factory));
}

TFrmMain::~TFrmMain()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

QAction *TFrmMain::command(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

QMenu *TFrmMain::popupMenu(const QString &objectName) const
{
    return findChild<QMenu *>(objectName);
}

QTreeWidget *TFrmMain::groupTree() const
{
    return ui->tvGroup;
}

QTableView *TFrmMain::contactGrid() const
{
    return ui->grdClientInfo;
}

QTreeWidget *TFrmMain::boxTree() const
{
    return ui->tvSmsManage;
}

QTableView *TFrmMain::boxGrid() const
{
    return ui->bsSkinDBGrid2;
}

QPlainTextEdit *TFrmMain::messageText() const
{
    return ui->mmoSmsCon;
}

void TFrmMain::setClock(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

void TFrmMain::setStatusText(const QString &text)
{
    ui->pnlDisplay->setText(text);
}

void TFrmMain::setUpCommands()
{
    // Everything starts disabled; the shell's own commands are enabled below.
    const auto actions = findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    for (QAction *action : actions) {
        if (!action->objectName().isEmpty() && !action->menu())
            action->setEnabled(false);
    }
    for (const char *name : kShellCommands)
        command(QString::fromLatin1(name))->setEnabled(true);

    // The contact page's own controls belong to the contact book.
    const QList<QWidget *> contactControls = {
        ui->btnAddClient,         ui->btnEditClient,        ui->btnDelClient,
        ui->btnClientInfoReplace, ui->bsSkinSpeedButton5,   ui->edtSelectCon,
        ui->btnFastSelect,        ui->lblSelectAll,         ui->lblSelectNo,
        ui->lblSelectReverse,     ui->cbbViewList,          ui->btnDisplayViewSet,
        ui->chkDisplayOneself,    ui->chkDisplayChildGroup, ui->bsSkinMenuSpeedButton1,
    };
    for (QWidget *control : contactControls)
        control->setEnabled(false);

    connect(ui->N4, &QAction::triggered, this, &TFrmMain::ExitClick);
    connect(ui->btnExit, &QAction::triggered, this, &TFrmMain::ExitClick);
    connect(ui->N1, &QAction::triggered, this, &TFrmMain::ExitClick);
    connect(ui->N11, &QAction::triggered, this, &TFrmMain::N11Click);
    connect(ui->N8, &QAction::triggered, this, &TFrmMain::N8Click);
    connect(ui->N37, &QAction::triggered, this, &TFrmMain::N8Click);
    connect(ui->N35, &QAction::triggered, this, &TFrmMain::N35Click);
    connect(ui->mniGetBalance, &QAction::triggered, this, &TFrmMain::mniGetBalanceClick);
    connect(ui->mniChangeUser, &QAction::triggered, this, &TFrmMain::mniChangeUserClick);
    connect(ui->N5, &QAction::triggered, this, [] { ShowEditPassWord(); });
    connect(ui->N6, &QAction::triggered, this, &TFrmMain::N6Click);
    connect(ui->N3, &QAction::triggered, this, [] { ShowSysSet(); });
    connect(ui->btnSysSet, &QAction::triggered, this, [] { ShowSysSet(); });
    connect(ui->mniBackup, &QAction::triggered, this, [] { ShowDatabaseBackup(0); });
    connect(ui->mniResume, &QAction::triggered, this, [this] {
        if (ShowDatabaseBackup(1))
            emit boxesChanged();
    });
    connect(ui->mniDataInitialize, &QAction::triggered, this, [this] {
        if (DMMYN && DMMYN->InitialiseDatabase())
            emit boxesChanged();
    });
    connect(ui->N9, &QAction::triggered, this, &TFrmMain::LockScreenClick);
    connect(ui->btnLockScreen, &QAction::triggered, this, &TFrmMain::LockScreenClick);
}

void TFrmMain::setUpPopupMenus()
{
    ui->bsSkinMenuSpeedButton1->setMenu(ui->pmnSendSmss);
    connect(ui->tvGroup, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(ui->tvGroup, QStringLiteral("pmnGroup"), pos); });
    connect(ui->grdClientInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(ui->grdClientInfo, QStringLiteral("pmnClientInfo"), pos); });
    connect(ui->tvSmsManage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(ui->tvSmsManage, QStringLiteral("pmnSmsManage"), pos); });
    connect(ui->bsSkinDBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(ui->bsSkinDBGrid2, QStringLiteral("pmnSmsRecord"), pos); });
}

// The window's place, size and splitters of the last run; a stored state
// that does not fit (another Qt, a hand edit) leaves the defaults.
void TFrmMain::restoreLayout()
{
    const QByteArray geometry = QByteArray::fromBase64(Config::text(ConfigKey::MainWindowGeometry).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QStringList states = Config::text(ConfigKey::MainWindowSplitters).split(QLatin1Char(','));
    const QList<QSplitter *> splitters = {ui->splContacts, ui->splSmsManage, ui->splSmsRecord};
    for (int i = 0; i < splitters.size() && i < states.size(); ++i)
        splitters.at(i)->restoreState(QByteArray::fromBase64(states.at(i).toLatin1()));
}

// At exit; a settings file that cannot be written only costs the layout.
void TFrmMain::saveLayout()
{
    QStringList states;
    for (const QSplitter *splitter : {ui->splContacts, ui->splSmsManage, ui->splSmsRecord})
        states << QString::fromLatin1(splitter->saveState().toBase64());
    QString error;
    if (!Config::setText(ConfigKey::MainWindowGeometry, QString::fromLatin1(saveGeometry().toBase64()), &error) ||
        !Config::setText(ConfigKey::MainWindowSplitters, states.join(QLatin1Char(',')), &error))
        qDebug() << "window layout not kept:" << error;
}

// A right click selects the item under the mouse first, as the trees and
// grids expect, then opens the popup (the popup's aboutToShow lets its owner
// decide which items it shows).
void TFrmMain::showContextMenu(QWidget *view, const QString &menuName, const QPoint &position)
{
    if (auto *tree = qobject_cast<QTreeWidget *>(view)) {
        if (QTreeWidgetItem *item = tree->itemAt(position))
            tree->setCurrentItem(item);
    }
    QMenu *menu = popupMenu(menuName);
    QWidget *viewport = view;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
        viewport = area->viewport();
    if (menu)
        menu->popup(viewport->mapToGlobal(position));
}

void TFrmMain::setUpBoxTree()
{
    QTreeWidget *tree = ui->tvSmsManage;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("短信管理")});
    root->setIcon(0, QIcon(QStringLiteral(":/shell/icons/box-root.png")));
    root->setData(0, Qt::UserRole, kBoxRootIndex);
    int box = 0;
    for (const BoxNode &node : kBoxNodes) {
        auto *item = new QTreeWidgetItem(root, {QString::fromUtf8(node.text)});
        item->setIcon(0, QIcon(QString::fromLatin1(node.icon)));
        item->setData(0, Qt::UserRole, box++);
    }
    tree->expandAll();
    tree->setCurrentItem(root);
}

// The grids show their column titles until their pages fill them.
void TFrmMain::setUpGrids()
{
    auto *contacts = new QStandardItemModel(0, 5, ui->grdClientInfo);
    contacts->setHorizontalHeaderLabels({QStringLiteral("客户姓名"), QStringLiteral("手机"), QStringLiteral("电话"),
                                         QStringLiteral("公司"), QStringLiteral("生日")});
    ui->grdClientInfo->setModel(contacts);
    for (int column = 0; column < 5; ++column)
        ui->grdClientInfo->setColumnWidth(column, 145);

    auto *boxes = new QStandardItemModel(0, 5, ui->bsSkinDBGrid2);
    boxes->setHorizontalHeaderLabels({QStringLiteral("条数"), QStringLiteral("手机"), QStringLiteral("姓名"),
                                      QStringLiteral("短信内容"), QStringLiteral("发送时间")});
    ui->bsSkinDBGrid2->setModel(boxes);
    ui->bsSkinDBGrid2->setColumnWidth(0, 50);
    ui->bsSkinDBGrid2->setColumnWidth(1, 110);
    ui->bsSkinDBGrid2->setColumnWidth(2, 90);
    ui->bsSkinDBGrid2->setColumnWidth(3, 420);
    ui->bsSkinDBGrid2->horizontalHeader()->setStretchLastSection(true);
}

void TFrmMain::setUpDesktop()
{
    m_desktop = new DesktopIntegration(this, this);
    m_desktop->install(windowIcon(), windowTitle(), ui->bsknpmnIco);
    connect(m_desktop, &DesktopIntegration::activated, this, &TFrmMain::N35Click);
}

void TFrmMain::fetchTipPage()
{
    ui->wbService->setOpenLinks(false);
    // The page sits on the account strip without a box of its own until it
    // has loaded.
    ui->wbService->setStyleSheet(QStringLiteral("QTextBrowser#wbService { background: transparent; border: none; }"));
    ui->wbService->viewport()->setAutoFillBackground(false);
    connect(ui->wbService, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    // MOYUN_TIP_PAGE_URL replaces the build's address (empty: no tip page),
    // for a demo against a local service or a machine without internet.
    const QString address = qEnvironmentVariableIsSet("MOYUN_TIP_PAGE_URL")
                                ? qEnvironmentVariable("MOYUN_TIP_PAGE_URL")
                                : QString::fromUtf8(BuildSettings::TipPageUrl);
    const QUrl url(address);
    if (!url.isValid() || url.isEmpty())
        return;
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &TFrmMain::onTipPageFinished);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    m_network->get(request);
}

// The tip page is the service's own content; failures only go to the debug output.
void TFrmMain::onTipPageFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "tip page:" << reply->url().toString() << reply->errorString();
        return;
    }
    const QByteArray body = reply->read(512 * 1024);
    // A loaded page is shown on a white canvas with black text, as a browser
    // shows it: the service writes its page for that, and a dark skin would
    // otherwise hide its texts.
    ui->wbService->setStyleSheet(
        QStringLiteral("QTextBrowser#wbService { background: white; color: black; border: none; }"));
    ui->wbService->viewport()->setAutoFillBackground(true);
    ui->wbService->document()->setDocumentMargin(0);
    ui->wbService->setHtml(DecodeTipPage(body, reply->rawHeader("Content-Type")));
}

void TFrmMain::tmrNowTimeTimer()
{
    ui->pnlNowTime->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    checkDate();
}

// The program runs for weeks in the notification area: every tick of the
// clock looks whether the day has changed since the date line was built.
void TFrmMain::checkDate()
{
    const QDate today = m_clock->now().date();
    if (!m_shownDay.isValid() || today == m_shownDay)
        return;
    showDateLine();
    emit dayChanged(today);
}

void TFrmMain::N11Click()
{
    // The help page beside the program. Without a browser to open it the
    // user is told where it is, to open it another way.
    const QString file = AppFile(QStringLiteral("help.html"));
    if (QFileInfo::exists(file) && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowMsgBox(QStringLiteral("没有找到可以打开帮助的浏览器。\n帮助文件在：") + QDir::toNativeSeparators(file),
                   QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
}

void TFrmMain::N8Click()
{
    ShowAboutBox(this);
}

void TFrmMain::N35Click()
{
    // While the screen is locked only the lock window comes to the front.
    if (TLockSysFrm *lock = TLockSysFrm::current()) {
        lock->raise();
        lock->activateWindow();
        return;
    }
    m_desktop->restoreWindow();
}

void TFrmMain::showWarning(const QString &text, const QString &caption)
{
    ShowMsgBox(text, caption, MsgKind::Warning, MsgButtons::OK);
}

void TFrmMain::showError(const QString &text)
{
    ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
}

bool TFrmMain::confirm(const QString &text)
{
    return ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) == mrOk;
}

void TFrmMain::showAccountLine()
{
    ui->lblDisplay->setText(FormatAccountLine(Session::LoginName, Session::BalancePoints, Session::AgentInfo));
}

void TFrmMain::RunStartupSequence()
{
    if (m_sequenceRunning) {
        m_sequenceAgain = true;
        return;
    }
    const QScopedValueRollback<bool> running(m_sequenceRunning, true);
    do {
        m_sequenceAgain = false;
        runStartupSequenceOnce();
    } while (m_sequenceAgain && !m_sequenceExchange.cancelled());
}

void TFrmMain::runStartupSequenceOnce()
{
    ui->lblDisplay->clear();
    emit startupSequenceStarting();
    ui->pnlLoginName->setText(LoginPanelText(Session::IsOnline, Session::LoginName));
    if (!Session::IsOnline || !m_api)
        return;

    if (QTreeWidgetItem *root = ui->tvSmsManage->topLevelItem(0))
        root->setText(0, Session::LoginName);
    WaitCursor wait;
    AccountValues values = sessionAccountValues();
    WindowSequenceListener listener(*this, [this](const QString &text, const QString &caption) {
        if (!m_sequenceExchange.cancelled()) // the window is closing
            showWarning(text, caption);
    });
    // The exchanges read their own copies: the session may change meanwhile.
    const QString name = Session::LoginName;
    const QString password = Session::LoginPassword;
    const ExchangeRunner runner = m_sequenceExchange.runner();
    try {
        RunAccountQueries(*m_api, Session::IsOnline, name, password, values, listener, runner);
        storeAccountValues(values);
        showAccountLine();
        RunVersionCheck(*m_api, name, password, m_clientVersion, values, listener, runner);
        storeAccountValues(values);
    } catch (const BalanceConversionError &error) {
        // Not a failed exchange: reported as the program reports errors, and
        // the rest of the sequence does not run.
        setStatusText(QString());
        showError(error.message());
        return;
    }
    setStatusText(QString());
}

void TFrmMain::mniGetBalanceClick()
{
    // The online check first: a login dialog it opens is not shown under the hourglass.
    if (!EnsureOnline() || !m_api || m_balanceExchange.busy())
        return;
    WaitCursor wait;
    AccountValues values = sessionAccountValues();
    QString failure;
    try {
        // Copies for the exchange: the session may change meanwhile.
        const QString name = Session::LoginName;
        const QString password = Session::LoginPassword;
        QueryBalancePoints(*m_api, name, password, values, &failure, m_balanceExchange.runner());
    } catch (const BalanceConversionError &error) {
        showError(error.message());
        return;
    }
    if (m_balanceExchange.cancelled())
        return; // the window is closing
    if (!failure.isEmpty())
        showWarning(failure);
    Session::BalancePoints = values.BalancePoints;
    showAccountLine();
}

TFrmMain *FrmMain()
{
    return g_mainWindow;
}

bool EnsureOnline()
{
    if (!Session::IsOnline && ShowLogin(LoginOccasion::Again)) {
        if (TFrmMain *window = FrmMain())
            window->RunStartupSequence();
    }
    return Session::IsOnline;
}

void TFrmMain::mniChangeUserClick()
{
    if (ShowLogin(LoginOccasion::Again))
        RunStartupSequence();
}

void TFrmMain::LockScreenClick()
{
    if (ShowMsgBox(QStringLiteral("锁屏后，把鼠标移动到最右边，可登录解除锁屏！"), QStringLiteral("提示"),
                   MsgKind::Warning, MsgButtons::OkCancel) != mrOk)
        return;
    if (TLockSysFrm::current())
        return;
    // The notification-area menu would reach the program past the lock.
    const QList<QAction *> trayCommands = {ui->N35, ui->N37, ui->N9, ui->N1};
    for (QAction *action : trayCommands)
        action->setEnabled(false);
    hide();
    const bool unlocked = ShowLockScreen();
    for (QAction *action : trayCommands)
        action->setEnabled(true);
    if (unlocked) {
        m_showStepsDue = true;
        show();
    }
}

void TFrmMain::N6Click()
{
    if (!DMMYN)
        return;
    const SkinList &skins = DMMYN->skins();
    QList<SkinChooser::Choice> choices;
    for (const SkinItem &item : skins.items()) {
        SkinChooser::Choice choice;
        choice.description = item.description;
        if (item.fileName.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) {
            choice.usePalette = true;
            choice.palette = QApplication::style()->standardPalette();
            ReadSkinPalette(item.path, choice.palette);
        } else {
            QFile file(item.path);
            if (file.open(QIODevice::ReadOnly))
                choice.styleSheet = QString::fromUtf8(file.readAll());
        }
        choices << choice;
    }
    const int chosen = SkinChooser::choose(choices, DMMYN->activeSkinIndex(), this);
    if (chosen < 0 || !DMMYN->ApplySkin(chosen))
        return;
    QString error;
    if (!Config::setText(ConfigKey::DefaultSkinIndex, skins.at(chosen).fileName, &error))
        showWarning(error);
}

bool TFrmMain::ExitClick()
{
    // From the notification-area menu while a dialog is open: the dialog is
    // finished first, so nothing is cut off under it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return false;
    }
    // A resend or a receive goes on while the window is usable: it ends
    // first, so the row it has with the gateway is filed.
    const QString running = ClaimsOfThisProcessText(QStringLiteral("退出"));
    if (!running.isEmpty()) {
        showWarning(running);
        return false;
    }
    if (!confirm(QStringLiteral("是否确定退出系统？")))
        return false;
    m_exitConfirmed = true;
    // Closing the database and compacting the file; errors are ignored.
    if (DMMYN)
        DMMYN->CompactOnExit();
    close();
    return true;
}

// One festival popup; an empty name shows nothing.
static void ShowHolidayPopup(PopupNotifier &notifier, const QString &title, const QString &name)
{
    const HolidayPopupContent popup = MakeHolidayPopup(title, name);
    if (!popup.isEmpty())
        notifier.showPopup(popup.title, popup.text, popup.size, popup.linkTarget);
}

// The date line of today, with the popups of today's festivals.
void TFrmMain::showDateLine()
{
    m_shownDay = m_clock->now().date();
    const DateLine line = BuildDateLine(m_shownDay);
    for (const QString &festival : line.festivals)
        ShowHolidayPopup(*m_popups, QString::fromUtf8(kHolidayPopupTitle), festival);
    ui->pnlDate->setText(line.text);
    ui->pnlDate->setToolTip(line.text);
}

// When the window becomes visible after its creation, and again when it
// comes back from the lock screen.
void TFrmMain::FormShow()
{
    showDateLine();
    RunStartupSequence();
    emit windowShown();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || !m_showStepsDue)
        return;
    m_showStepsDue = false;
    // After the window is on the screen, so that the messages and the
    // waiting of the start-up sequence appear over a painted window.
    QTimer::singleShot(0, this, &TFrmMain::FormShow);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_exitConfirmed) {
        // The frame's close button only sends the window to the notification area.
        event->ignore();
        m_desktop->sendToBackground();
        return;
    }
    event->accept();
    m_sequenceExchange.cancel();
    m_balanceExchange.cancel();
    saveLayout();
    emit closedForGood();
}
