/*
 * Lets the user pick contacts for sending: a group tree and a search box choose what the grid
 * shows, and OK turns the selected rows into number lists. Group clicks and searches both end in
 * showQuery, which loads the model and updates the count panel. The tree and m_groups come from
 * the same load, because a tree item is looked up in m_groups to get its group id. The pick is
 * stored in m_pick before the window closes, and ShowClientLst copies it out from there.
 */
#include "contacts/ui/ClientLst.h"

#include "ui_ClientLst.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ClientQuery.h"
#include "contacts/ClientSearch.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/GroupTreeView.h"
#include "platform/db/Database.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

Database &db()
{
    return DMMYN->ADOConnection();
}

} // namespace

TfrmClientLst::TfrmClientLst(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmClientLst>()), m_model(new WindowedTableModel(this))
{
    ui->setupUi(this);
    removeBorderIcons();
    // The form keeps the format of the count text in the panel's tool tip. It is moved into
    // m_countFormat and the tip is cleared, so the raw format never pops up for the user.
    m_countFormat = ui->pnlClientInfo->toolTip();
    ui->pnlClientInfo->setToolTip(QString());

    QTableView *grid = ui->grdClientInfo;
    m_model->setColumns(FixedClientColumns(110, {}));
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    KeepColumnWidths(grid, m_model);
    grid->installEventFilter(this);
    ui->splClientLst->setStretchFactor(1, 1);
    ui->splClientLst->setSizes({190, 650});

    m_groups = LoadGroupTree(db(), GroupTable::Contacts);
    ShowGroupTree(ui->tvGroup, m_groups);

    connect(ui->tvGroup, &QTreeWidget::itemClicked, this, &TfrmClientLst::tvGroupClick);
    // Activation covers the keyboard, clicks cover the mouse. A double click can raise both
    // signals, which only runs the same query again.
    connect(ui->tvGroup, &QTreeWidget::itemActivated, this, &TfrmClientLst::tvGroupClick);
    connect(ui->btnFastSelect, &QPushButton::clicked, this, &TfrmClientLst::btnFastSelectClick);
    connect(ui->lblSelectAll, &QLabel::linkActivated, this, [grid] {
        WaitCursor wait;
        SelectAllRows(grid);
    });
    connect(ui->lblSelectNo, &QLabel::linkActivated, this, [grid] { ClearRowSelection(grid); });
    connect(ui->lblSelectReverse, &QLabel::linkActivated, this, [grid] {
        WaitCursor wait;
        InvertRowSelection(grid);
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmClientLst::btnOKClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmClientLst::grdClientInfoDblClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the search box searches; it does not move on as elsewhere.
    ui->edtSelectCon->installEventFilter(this);
}

TfrmClientLst::~TfrmClientLst() = default;

void TfrmClientLst::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // A show event comes each time the window is shown. The flag limits the first fill to the
    // first one, so hiding and showing the window again keeps the group or search on display.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmClientLst::FormShow()
{
    // The contacts filed under the root itself, not every contact.
    const ClientFill root = ClientFill::forGroup(kRootGroupId);
    showQuery(root.selectSql(), root.values());
    // Setting the current item does not emit itemClicked, so this marks the root without running
    // the query a second time.
    ui->tvGroup->setCurrentItem(ui->tvGroup->topLevelItem(0));
}

void TfrmClientLst::showQuery(const QString &sql, const QVariantList &values)
{
    {
        WaitCursor wait;
        try {
            m_model->setQuery(db(), sql, values);
        } catch (const DbError &e) {
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        }
    }
    // QString::replace changes the string it is called on, so it works on a copy and m_countFormat
    // keeps its %d for the next query. For instance, a format of "%d rows" with 12 rows gives "12
    // rows". After a failed query the number is still whatever the model reports.
    QString count = m_countFormat;
    ui->pnlClientInfo->setText(count.replace(QStringLiteral("%d"), QString::number(m_model->rowCount())));
}

void TfrmClientLst::tvGroupClick()
{
    const int node = CurrentGroupNode(ui->tvGroup, m_groups);
    if (node < 0)
        return;
    // Only the group's own contacts, never those of its subgroups.
    const ClientFill fill = ClientFill::forGroup(m_groups.node(node).groupId);
    showQuery(fill.selectSql(), fill.values());
}

void TfrmClientLst::btnFastSelectClick()
{
    const int node = CurrentGroupNode(ui->tvGroup, m_groups);
    // With no current node the search falls back to the root, and the root is passed on as no
    // group at all, which searches all contacts. A group with id 7 limits the search to group 7.
    // This differs from a click on the root, which lists only the contacts filed directly under
    // it.
    const int group = node < 0 ? kRootGroupId : m_groups.node(node).groupId;
    const std::optional<ClientSearch> search = ClientSearch::forText(
        ui->edtSelectCon->text(), group == kRootGroupId ? std::nullopt : std::optional<int>(group));
    // No search object means the text was refused; the grid then keeps the rows it had.
    if (!search) {
        ShowMsgBox(kSearchRefused, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        return;
    }
    showQuery(search->selectSql(), search->values());
}

bool TfrmClientLst::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad carries KeypadModifier. Without masking it out, the
        // comparison with NoModifier below would fail for that key.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Ctrl+A selects every row of the result, as "全选" does.
        if (watched == ui->grdClientInfo && key->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
            WaitCursor wait;
            SelectAllRows(ui->grdClientInfo);
            return true;
        }
        if (watched == ui->edtSelectCon && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            btnFastSelectClick();
            // Returning true ends the event here, so the same Enter is not handled again by the
            // box or the dialog.
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmClientLst::btnOKClick()
{
    if (!m_model->isOpen() || m_model->rowCount() == 0)
        return;
    // The count is tested before the keys are collected, so selecting everything in a huge result
    // is refused without building a list of all its keys. A selection of exactly kMaxPickedClients
    // rows passes.
    if (SelectedRowCount(ui->grdClientInfo) > kMaxPickedClients) {
        ShowMsgBox(PickLimitWarning(), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    const std::vector<qint64> keys = SelectedKeys(ui->grdClientInfo);
    if (keys.empty()) {
        ShowMsgBox(QStringLiteral("请先选择联系人！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        return;
    }
    ClientPick picked;
    PickResult result = PickResult::Nothing;
    {
        // The button is switched on again by hand on both ways out: in the catch block, which
        // returns early, and after the block. A new exit from this scope needs the same call.
        ui->btnOK->setEnabled(false);
        WaitCursor wait;
        try {
            result = PickClients(db(), keys, &picked);
        } catch (const DbError &e) {
            ui->btnOK->setEnabled(true);
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
            return;
        }
        ui->btnOK->setEnabled(true);
    }
    // Without a usable number the picker stays open, and says why.
    if (result == PickResult::NoNumbers)
        ShowMsgBox(QStringLiteral("所选联系人都没有可用的手机号码或小灵通号码，请重新选择！"), QStringLiteral("提示"),
                   MsgKind::Information, MsgButtons::OK);
    if (result != PickResult::Picked)
        return;
    // m_pick must be set before accept(), because accept() emits the accepted signal and
    // ShowClientLst reads pick() in its handler.
    m_pick = picked;
    accept();
}

void TfrmClientLst::grdClientInfoDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The contact of the row alone, as 确定 picks a selection.
    ClearRowSelection(ui->grdClientInfo);
    // First and last row are the same, so the range is one row. The earlier selection has to be
    // cleared first, or its contacts would be picked along with this one.
    SelectRowRange(ui->grdClientInfo, index.row(), index.row());
    btnOKClick();
}

bool ShowClientLst(QWidget *parent, ClientPick *pick)
{
    auto *dialog = new TfrmClientLst(parent);
    // The pick is copied while the dialog is still closing, so nothing has to touch the dialog
    // after exec() returns. On cancel the signal is not emitted and *pick stays as the caller left
    // it.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, pick] { *pick = dialog->pick(); });
    return dialog->exec() == QDialog::Accepted;
}

bool PickClientNumbers(QWidget *parent, QStringList *mobiles, QStringList *phones)
{
    ClientPick pick;
    // After a cancel both output lists are left untouched.
    if (!ShowClientLst(parent, &pick))
        return false;
    *mobiles = pick.mobiles;
    *phones = pick.phones;
    return true;
}
