#include "app/ui/Main.h"

#include "ui_Main.h"

#include "BuildSettings.h"
#include "app/ClientVersion.h"
#include "app/ui/About.h"
#include "platform/AppPath.h"
#include "platform/ui/DesktopIntegration.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardItemModel>
#include <QTime>
#include <QUrl>

namespace {

// Box nodes of the message page: text and icon, in box order 0..4. Each node
// carries its box number in BoxRole; the root carries 5.
struct BoxNode
{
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
const char *const kShellCommands[] = {"N4", "btnExit", "N1", "N11", "N8", "N37", "N35"};

} // namespace

// The window's pictures live in the resources of this static library.
static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
}

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFrmMain>())
{
    initShellResources();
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

    // Creation: first page, tip page, version and caption.
    m_exitConfirmed = false;
    ui->MainPageControl->setCurrentIndex(0);
    fetchTipPage();
    m_clientVersion = ReadClientVersion(AppFile(QString::fromLatin1(ClientVersionFile::FileName)));
    setWindowTitle(MainWindowCaption(m_clientVersion));

    tmrNowTime.setInterval(1000);
    connect(&tmrNowTime, &QTimer::timeout, this, &TFrmMain::tmrNowTimeTimer);
    tmrNowTime.start();
    tmrNowTimeTimer();

    setUpDesktop();
}

TFrmMain::~TFrmMain() = default;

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
        ui->btnAddClient,   ui->btnEditClient,       ui->btnDelClient,      ui->btnClientInfoReplace,
        ui->bsSkinSpeedButton5, ui->edtSelectCon,    ui->btnFastSelect,     ui->lblSelectAll,
        ui->lblSelectNo,    ui->lblSelectReverse,    ui->cbbViewList,       ui->btnDisplayViewSet,
        ui->chkDisplayOneself, ui->chkDisplayChildGroup, ui->bsSkinMenuSpeedButton1,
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
    ui->wbService->document()->setDocumentMargin(0);
    ui->wbService->setHtml(QString::fromUtf8(body));
}

void TFrmMain::tmrNowTimeTimer()
{
    ui->pnlNowTime->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void TFrmMain::N11Click()
{
    // The help page beside the program; failures are ignored.
    const QString file = AppFile(QStringLiteral("help.html"));
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TFrmMain::N8Click()
{
    ShowAboutBox(m_clientVersion, this);
}

void TFrmMain::N35Click()
{
    m_desktop->restoreWindow();
}

bool TFrmMain::ExitClick()
{
    if (QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("是否确定退出系统？"),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return false;
    m_exitConfirmed = true;
    close();
    return true;
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        emit windowShown();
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
    emit closedForGood();
}
