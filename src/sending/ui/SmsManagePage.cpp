#include "sending/ui/SmsManagePage.h"
#include "sending/ui/OptOutList.h"

#include "sending/BoxExport.h"
#include "sending/Inbox.h"
#include "sending/PageStates.h"
#include "sending/Resend.h"
#include "sending/ui/SendSms.h"
#include "sending/ui/SendingUi.h"
#include "sending/ui/SmsRecordView.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

constexpr int kRootIndex = 5;

const char *const kBoxMenuItems[] = {"mniReceiveSms",   "mniClearInBox",     "mniClearDraftBox", "mniClearOutBox",
                                     "mniClearSentBox", "mniClearFailedBox", "mniReSend",        "mniExportRecord"};

struct ClearTexts {
    Box box;
    const char *command;
    const char *question;
    const char *done;
};
const ClearTexts kClearTexts[] = {
    {Box::Draft, "mniClearDraftBox", "是否确定清空草稿箱？", "成功清空草稿箱！"},
    {Box::Out, "mniClearOutBox", "是否确定清空发信箱？", "成功清空发信箱！"},
    {Box::Sent, "mniClearSentBox", "是否确定清空已发短信？", "成功清空已发短信！"},
    {Box::Failed, "mniClearFailedBox", "是否确定清空失败箱？", "成功清空失败箱！"},
};

// The grid's columns, as every box has them.
QList<GridColumn> boxColumns()
{
    const struct {
        const char *field;
        const char *title;
        int width;
    } columns[] = {{"ArticleCount", "条数", 50},
                   {"MobilePhone", "手机", 110},
                   {"ClientName", "姓名", 90},
                   {"SmsContent", "短信内容", 380},
                   {"SendTime", "发送时间", 150}};
    QList<GridColumn> list;
    for (const auto &column : columns)
        list.append({QString::fromLatin1(column.field), QString::fromUtf8(column.title), column.width, {}});
    return list;
}

// The box a tree node stands for; false for the root (or no node).
bool nodeBox(const QTreeWidgetItem *item, Box *box)
{
    if (!item)
        return false;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index != kRootIndex && boxFromIndex(index, box);
}

} // namespace

SmsManagePage::SmsManagePage(TFrmMain &window)
    : QObject(&window), m_window(window), m_model(new WindowedTableModel(this))
{
    QTableView *grid = m_window.boxGrid();
    m_model->setColumns(boxColumns());
    grid->setModel(m_model);
    KeepColumnWidths(grid, m_model);
    ArrangeMessageColumns(grid, m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(true);
    grid->setWordWrap(false);

    QTreeWidget *tree = m_window.boxTree();
    connect(tree, &QTreeWidget::itemClicked, this, &SmsManagePage::boxTreeClicked);
    connect(tree, &QTreeWidget::currentItemChanged, this, &SmsManagePage::boxTreeCurrentChanged);
    m_treeViewport = tree->viewport();
    m_treeViewport->installEventFilter(this);
    connect(grid, &QTableView::clicked, this, &SmsManagePage::bsSkinDBGrid2CellClick);
    // A box is read when the page is shown, not whenever the window is.
    if (auto *pages = m_window.findChild<QTabWidget *>(QStringLiteral("MainPageControl")))
        connect(pages, &QTabWidget::currentChanged, this, [this] {
            if (messagePageCurrent())
                messagePageShown();
        });
    connect(&m_window, &TFrmMain::windowShown, this, [this] {
        if (messagePageCurrent())
            messagePageShown();
    });
    connect(&m_window, &TFrmMain::boxesChanged, this, [this] { refreshAfter(kAllBoxes); });

    if (QMenu *menu = m_window.popupMenu(QStringLiteral("pmnSmsManage")))
        connect(menu, &QMenu::aboutToShow, this, &SmsManagePage::pmnSmsManagePopup);
    if (QMenu *menu = m_window.popupMenu(QStringLiteral("pmnSmsRecord")))
        connect(menu, &QMenu::aboutToShow, this, &SmsManagePage::pmnSmsRecordPopup);

    m_window.enableCommand(QStringLiteral("mniReceiveSms"), this, &SmsManagePage::mniReceiveSmsClick);
    m_window.enableCommand(QStringLiteral("mniClearInBox"), this, &SmsManagePage::mniClearInBoxClick);
    for (const ClearTexts &texts : kClearTexts) {
        const Box box = texts.box;
        m_window.enableCommand(QString::fromLatin1(texts.command), this, [this, box] { clearBoxClick(box); });
    }
    m_window.enableCommand(QStringLiteral("mniExportRecord"), this, &SmsManagePage::mniExportRecordClick);
    m_window.enableCommand(QStringLiteral("mniShowSmsRecordLst"), this, &SmsManagePage::mniShowSmsRecordLstClick);
    m_window.enableCommand(QStringLiteral("mniTurnSend"), this, &SmsManagePage::mniTurnSendClick);
    m_window.enableCommand(QStringLiteral("mniReSendSms"), this, &SmsManagePage::mniReSendSmsClick);
    m_window.enableCommand(QStringLiteral("mniReSend"), this, &SmsManagePage::mniReSendClick);
    m_window.enableCommand(QStringLiteral("btnSmsSend"), this, &SmsManagePage::btnSmsSendClick);
    m_window.enableCommand(QStringLiteral("mniMainSendSms"), this, &SmsManagePage::btnSmsSendClick);
    m_window.enableCommand(QStringLiteral("mniOptOutList"), this, [this] { ShowOptOutList(&m_window); });
}

QAction *SmsManagePage::action(const char *name) const
{
    return m_window.command(QString::fromLatin1(name));
}

bool SmsManagePage::selectedBox(Box *box) const
{
    return nodeBox(m_window.boxTree()->currentItem(), box);
}

qint64 SmsManagePage::currentRowId() const
{
    const QModelIndex current = m_window.boxGrid()->currentIndex();
    return current.isValid() ? m_model->key(current.row()) : -1;
}

bool SmsManagePage::messagePageCurrent() const
{
    const auto *pages = m_window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
    return pages && pages->currentWidget() && pages->currentWidget()->isAncestorOf(m_window.boxGrid());
}

void SmsManagePage::messagePageShown()
{
    Box box;
    if (selectedBox(&box))
        ShowBox();
    else
        showInbox();
}

void SmsManagePage::refreshAfter(BoxSet changed)
{
    if (m_shown && (changed & boxBit(*m_shown)) && m_model->isOpen()) {
        try {
            m_model->refresh();
        } catch (const DbError &e) {
            ReportError(e.message());
        }
    }
    refreshCountsBut(m_shown && m_model->isOpen() ? &*m_shown : nullptr);
}

bool SmsManagePage::eventFilter(QObject *watched, QEvent *event)
{
    // Events also come while the main window is being torn down, when its
    // controls are no longer there to ask: compare with the watched widget.
    if (watched == m_treeViewport && event->type() == QEvent::MouseButtonPress)
        ++m_treePresses;
    return QObject::eventFilter(watched, event);
}

void SmsManagePage::boxTreeCurrentChanged()
{
    m_shownAtPress = m_treePresses;
    ShowBox();
}

void SmsManagePage::boxTreeClicked(QTreeWidgetItem *item)
{
    // The press of this click already showed the box when it changed the
    // current node; a click on the current node shows it again.
    if (m_shownAtPress == m_treePresses && item == m_window.boxTree()->currentItem())
        return;
    ShowBox();
}

void SmsManagePage::showQuery(const QString &sql)
{
    QTableView *grid = m_window.boxGrid();
    try {
        m_model->setQuery(SharedDatabase(), sql);
    } catch (const DbError &e) {
        ReportError(e.message());
        return;
    }
    // The box's own order: the sort of the grid belongs to the box left behind.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void SmsManagePage::showInbox()
{
    // The tree marks what the grid shows.
    QTreeWidget *tree = m_window.boxTree();
    if (tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > int(Box::In))
        tree->setCurrentItem(tree->topLevelItem(0)->child(int(Box::In)));
}

void SmsManagePage::refreshCounts()
{
    refreshCountsBut(nullptr);
}

// The shown box has its count from the grid: a box of a million rows is not
// counted twice.
void SmsManagePage::refreshCountsBut(const Box *shown)
{
    QTreeWidget *tree = m_window.boxTree();
    if (tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        Box box;
        if (!nodeBox(root->child(i), &box))
            continue;
        try {
            const qint64 rows = shown && box == *shown ? m_model->rowCount() : BoxRowCount(SharedDatabase(), box);
            root->child(i)->setText(0, BoxNodeText(box, rows, CountUnknown(SharedDatabase(), box).rows));
        } catch (const DbError &e) {
            root->child(i)->setText(0, boxInfo(box).name);
        }
    }
}

void SmsManagePage::ShowBox()
{
    Box box;
    const bool isBox = selectedBox(&box);
    // The root is no box: the grid keeps the columns and shows no rows, so
    // it never shows a box the tree does not mark.
    showQuery(isBox ? ShowBoxSql(box) : NoBoxSql());
    m_shown.reset();
    if (isBox)
        m_shown = box;
    // The text shown belonged to a row of the box left behind.
    m_window.messageText()->clear();
    refreshCountsBut(isBox && m_model->isOpen() ? &box : nullptr);
}

void SmsManagePage::bsSkinDBGrid2CellClick()
{
    const QModelIndex current = m_window.boxGrid()->currentIndex();
    if (!m_model->isOpen() || m_model->rowCount() == 0 || !current.isValid())
        return;
    m_window.messageText()->setPlainText(
        m_model->value(current.row(), QStringLiteral("SmsContent")).toString().trimmed());
}

void SmsManagePage::refreshBalance()
{
    m_window.mniGetBalanceClick();
}

void SmsManagePage::pmnSmsManagePopup()
{
    for (const char *name : kBoxMenuItems)
        if (QAction *item = action(name))
            item->setVisible(false);
    Box box;
    if (!selectedBox(&box))
        return;
    auto show = [this](const char *name) {
        if (QAction *item = action(name))
            item->setVisible(true);
    };
    switch (box) {
    case Box::In:
        show("mniReceiveSms");
        show("mniClearInBox");
        break;
    case Box::Draft:
        show("mniClearDraftBox");
        break;
    case Box::Out:
        show("mniClearOutBox");
        show("mniReSend");
        break;
    case Box::Sent:
        show("mniClearSentBox");
        break;
    case Box::Failed:
        show("mniClearFailedBox");
        show("mniReSend");
        break;
    }
    show("mniExportRecord");
}

void SmsManagePage::pmnSmsRecordPopup()
{
    Box box;
    if (!selectedBox(&box))
        return; // the root: the menu stays as it was
    QAction *record = action("mniShowSmsRecordLst");
    QAction *forward = action("mniTurnSend");
    QAction *resend = action("mniReSendSms");
    for (QAction *item : {record, forward, resend})
        if (item)
            item->setVisible(false);
    auto show = [](QAction *item) {
        if (item)
            item->setVisible(true);
    };
    show(forward);
    if (box != Box::In)
        show(record);
    if (box == Box::Out || box == Box::Failed)
        show(resend);
}

bool SmsManagePage::refusedWhileBusy(BoxSet boxes, const QString &command) const
{
    const QString busy = BoxesBusyText(SharedDatabase().fileName(), boxes, command);
    if (busy.isEmpty())
        return false;
    Warn(busy);
    return true;
}

void SmsManagePage::mniReceiveSmsClick()
{
    if (refusedWhileBusy(boxBit(Box::In), QStringLiteral("接收短信")))
        return;
    WaitCursor wait;
    QAction *item = action("mniReceiveSms");
    if (item)
        item->setEnabled(false);
    EventLoopWaiter waiter;
    const ReceiveResult result =
        ReceiveIntoInbox(SharedDatabase(), SharedGateway(), Session::LoginName, Session::LoginPassword, &waiter);
    if (item)
        item->setEnabled(true);
    if (!result.busy.isEmpty()) {
        Warn(result.busy);
        return;
    }
    m_window.setStatusText(ReceiveStatusText(result));
    refreshAfter(boxBit(Box::In));
    if (result.failed)
        Warn(ReceiveStatusText(result));
    if (!result.writeError.isEmpty())
        ReportError(RecordFailureText(result.writeError, result.kept));
}

void SmsManagePage::mniClearInBoxClick()
{
    if (refusedWhileBusy(boxBit(Box::In), ClearCommandName(Box::In)) ||
        !ConfirmDestructive(QStringLiteral("是否确定清空收信箱？")))
        return;
    QString error;
    if (!ClearBox(SharedDatabase(), Box::In, &error))
        ReportError(error);
    refreshAfter(boxBit(Box::In));
}

void SmsManagePage::clearBoxClick(Box box)
{
    const ClearTexts *texts = nullptr;
    for (const ClearTexts &candidate : kClearTexts)
        if (candidate.box == box)
            texts = &candidate;
    if (!texts || refusedWhileBusy(boxBit(box), ClearCommandName(box)))
        return;
    if (!ConfirmDestructive(QString::fromUtf8(texts->question)))
        return;
    WaitCursor wait;
    QString error;
    if (!ClearBox(SharedDatabase(), box, &error)) {
        ReportError(error);
        return;
    }
    m_window.setStatusText(QString::fromUtf8(texts->done));
    ShowBox();
}

void SmsManagePage::mniExportRecordClick()
{
    Box box;
    if (!selectedBox(&box))
        return;
    qint64 rows = 0;
    try {
        rows = BoxRowCount(SharedDatabase(), box);
    } catch (const DbError &e) {
        ReportError(e.message());
    }
    if (rows > 0) {
        TPubFileDialog &dialog = SharedSaveDialog();
        dialog.Filter = ExportFilter();
        dialog.FilterIndex = 1;
        dialog.DefaultExt.clear();
        if (dialog.Execute()) {
            const QString file = ExportFileName(dialog.FileName, dialog.FilterIndex);
            WaitCursor wait;
            QString error;
            const int written = ExportBox(SharedDatabase(), box, file, &error);
            if (written < 0)
                ReportError(error);
            else
                Inform(QStringLiteral("导出完成，共导出 %1 条记录到 %2。")
                           .arg(written)
                           .arg(QDir::toNativeSeparators(file)));
        }
    }
    ShowBox();
}

void SmsManagePage::mniShowSmsRecordLstClick()
{
    const QModelIndex current = m_window.boxGrid()->currentIndex();
    if (!m_model->isOpen() || m_model->rowCount() == 0 || !current.isValid() ||
        !m_model->hasField(QStringLiteral("ViceTableSign")))
        return;
    const QVariant sign = m_model->value(current.row(), QStringLiteral("ViceTableSign"));
    if (sign.isNull())
        return;
    ShowSmsRecordView(sign.toString().trimmed(),
                      m_model->value(current.row(), QStringLiteral("SmsContent")).toString().trimmed(),
                      m_model->value(current.row(), QStringLiteral("SendTime")).toString().trimmed(), &m_window);
}

void SmsManagePage::mniTurnSendClick()
{
    const QModelIndex current = m_window.boxGrid()->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    const QVariant text = m_model->value(current.row(), QStringLiteral("SmsContent"));
    if (text.isNull())
        return;
    if (ShowSendSms(QString(), QString(), text.toString().trimmed(), &m_window))
        refreshBalance();
    refreshAfter(kSendBoxes);
}

void SmsManagePage::mniReSendSmsClick()
{
    Box box;
    if (m_model->rowCount() == 0 || !selectedBox(&box) || (box != Box::Out && box != Box::Failed))
        return;
    const qint64 id = currentRowId();
    if (id < 0 || refusedWhileBusy(ResendBoxes(box), QStringLiteral("重新发送")))
        return;
    if (IsUnknownRow(SharedDatabase(), box, id)) {
        const QString count =
            m_model->value(m_window.boxGrid()->currentIndex().row(), QStringLiteral("ArticleCount")).toString();
        if (!AskResendUnknown(QStringLiteral("这条短信的结果未知（请求已发出，网关未作答），") + count +
                              QStringLiteral(" 条可能已经送达并扣费。是否仍要重新发送？")))
            return;
    } else if (!Confirm(QStringLiteral("是否确定重新发送短信？"))) {
        return;
    }
    WaitCursor wait;
    if (!EnsureOnline())
        return;
    TProgressDialog &progress = SharedProgress();
    progress.setLabel(TProgressDialog::defaultLabel());
    progress.setRange(0, 3);
    progress.setPosition(0);
    progress.Show();
    progress.setPosition(1);
    ResendOutcome outcome;
    EventLoopWaiter waiter;
    try {
        outcome = ResendRow(SharedDatabase(), SharedGateway(), Session::LoginName, Session::LoginPassword, box, id,
                            &waiter, Session::LongSmsFeeChars);
    } catch (const DbError &e) {
        progress.Close();
        ReportError(e.message());
        return;
    }
    progress.setPosition(2);
    progress.setPosition(3);
    progress.Close();
    if (!outcome.busy.isEmpty()) {
        Warn(outcome.busy);
        return;
    }
    if (outcome.gone) {
        // Moved or deleted since the grid read it (by moyun-cli, say).
        Warn(QStringLiteral("这条短信已不在") + boxInfo(box).name + QStringLiteral("中，没有重新发送。"));
        refreshAfter(ResendBoxes(box));
        return;
    }
    ResendTotals totals;
    totals.add(outcome);
    Inform(totals.summary());
    if (!outcome.writeError.isEmpty())
        ReportError(RecordFailureText(outcome.writeError, outcome.kept ? 1 : 0));
    refreshBalance();
    refreshAfter(ResendBoxes(box));
}

void SmsManagePage::mniReSendClick()
{
    Box box;
    if (!selectedBox(&box) || (box != Box::Out && box != Box::Failed) ||
        refusedWhileBusy(ResendBoxes(box), QStringLiteral("重新发送")))
        return;
    ShowBox();
    if (m_model->rowCount() == 0)
        return;
    bool includeUnknown = false;
    const UnknownPages unknown = CountUnknown(SharedDatabase(), box);
    if (unknown.rows > 0)
        includeUnknown = AskResendUnknown(boxInfo(box).name + QStringLiteral("中有 ") + QString::number(unknown.rows) +
                                          QStringLiteral(" 行短信的结果未知（请求已发出，网关未作答），其中 ") +
                                          QString::number(unknown.numbers) +
                                          QStringLiteral(" 条可能已经送达并扣费。是否也重新发送这些短信？"
                                                         "选择“否”只发送其余的短信。"));
    if (!EnsureOnline())
        return;
    WaitCursor wait;
    TProgressDialog &progress = SharedProgress();
    progress.setLabel(TProgressDialog::defaultLabel());
    progress.setRange(0, m_model->rowCount());
    progress.setPosition(0);
    progress.setCloseOffered(false); // the resend must not go on unseen
    progress.Show();
    ResendTotals totals;
    EventLoopWaiter waiter;
    try {
        totals = ResendBox(
            SharedDatabase(), SharedGateway(), Session::LoginName, Session::LoginPassword, box,
            [&progress](int row, int) {
                progress.setPosition(row);
                return !progress.isCancelled();
            },
            &waiter, includeUnknown, Session::LongSmsFeeChars);
    } catch (const DbError &e) {
        progress.Close();
        ReportError(e.message());
        return;
    }
    progress.Close();
    if (!totals.busy.isEmpty()) {
        Warn(totals.busy);
        return;
    }
    Inform(totals.summary());
    if (!totals.writeError.isEmpty())
        ReportError(RecordFailureText(totals.writeError, totals.kept));
    refreshBalance();
    refreshAfter(ResendBoxes(box));
}

void SmsManagePage::btnSmsSendClick()
{
    if (ShowSendSms(QString(), QString(), QString(), &m_window))
        refreshBalance();
    refreshAfter(kSendBoxes);
}

QObject *CreateSmsManagePage(TFrmMain &window)
{
    return new SmsManagePage(window);
}
