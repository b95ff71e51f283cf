#include "contacts/ui/ClientGrid.h"

#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ClientPick.h"
#include "contacts/DisplayViews.h"
#include "contacts/ui/DisplayViewSet.h"
#include "platform/db/Database.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"
#include "sending/Numbers.h"
#include "sending/ui/SendSms.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

namespace {

const QString kAscendingMark = QStringLiteral("▲");
const QString kDescendingMark = QStringLiteral("▼");

QString withoutMarks(QString title)
{
    return title.remove(kAscendingMark).remove(kDescendingMark);
}

Database &db()
{
    return DMMYN->ADOConnection();
}

} // namespace

QList<GridColumn> FixedClientColumns(int width, Qt::Alignment alignment)
{
    const struct {
        const char *field;
        const char *title;
    } fixed[] = {{"ClientName", "客户姓名"},
                 {"MobilePhone", "手机"},
                 {"TelPhone", "电话"},
                 {"CompanyName", "公司"},
                 {"Birthday", "生日"}};
    QList<GridColumn> columns;
    for (const auto &column : fixed)
        columns.append({QString::fromLatin1(column.field), QString::fromUtf8(column.title), width, alignment});
    return columns;
}

ClientGrid::ClientGrid(TFrmMain &window, QObject *parent)
    : QObject(parent), m_window(window), m_view(window.contactGrid()), m_model(new WindowedTableModel(this)),
      m_viewList(window.findChild<QComboBox *>(QStringLiteral("cbbViewList"))),
      m_countPanel(window.findChild<QLabel *>(QStringLiteral("pnlClientInfo"))),
      m_deleteButton(window.findChild<QWidget *>(QStringLiteral("btnDelClient")))
{
    m_countFormat = m_countPanel->toolTip();
    m_model->setColumns(FixedClientColumns(145, Qt::AlignCenter));
    // The titles show on an empty result until the first fill.
    try {
        const ClientFill nobody = ClientFill::forGroups({});
        m_model->setQuery(db(), nobody.selectSql(), nobody.values());
    } catch (const DbError &e) {
        qDebug() << "contact grid:" << e.message();
    }
    setUpView();
    connect(m_viewList, &QComboBox::currentTextChanged, this, &ClientGrid::cbbViewListChange);
}

void ClientGrid::setUpView()
{
    QAbstractItemModel *placeholder = m_view->model();
    m_view->setModel(m_model);
    if (placeholder && placeholder->parent() == m_view)
        placeholder->deleteLater();
    m_view->setSortingEnabled(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    QHeaderView *titles = m_view->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setSortIndicatorShown(false);
    QHeaderView *rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    connect(titles, &QHeaderView::sectionClicked, this, &ClientGrid::titleClick);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ClientGrid::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        if (orientation == Qt::Horizontal)
            m_view->horizontalHeader()->viewport()->update();
    });
    m_view->installEventFilter(this);
    applyColumnWidths();
}

void ClientGrid::applyColumnWidths()
{
    const QList<GridColumn> shown = m_model->columns();
    for (int column = 0; column < shown.size(); ++column)
        if (shown.at(column).width > 0)
            m_view->setColumnWidth(column, shown.at(column).width);
}

QString ClientGrid::countText(qint64 count) const
{
    QString text = m_countFormat;
    return text.replace(QStringLiteral("%d"), QString::number(count));
}

void ClientGrid::showCount()
{
    m_countPanel->setText(countText(m_model->rowCount()));
}

bool ClientGrid::hasResult() const
{
    return m_filled && m_model->isOpen();
}

void ClientGrid::fill(const ClientFill &fill)
{
    showQuery(fill.selectSql(), fill.values());
}

void ClientGrid::fill(const ClientSearch &search)
{
    showQuery(search.selectSql(), search.values());
}

bool ClientGrid::refill()
{
    if (!hasResult())
        return false;
    {
        WaitCursor wait;
        try {
            m_model->refresh();
        } catch (const DbError &e) {
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        }
    }
    ClearRowSelection(m_view);
    showCount();
    return true;
}

void ClientGrid::showQuery(const QString &sql, const QVariantList &values)
{
    m_filled = true;
    {
        WaitCursor wait;
        try {
            m_model->setQuery(db(), sql, values);
        } catch (const DbError &e) {
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        }
    }
    showCount();
}

void ClientGrid::LoadViewList(const QString &name)
{
    QStringList names;
    try {
        names = ViewNames(db());
    } catch (const DbError &e) {
        qDebug() << "view list:" << e.message();
    }
    const QString before = m_viewList->currentText();
    {
        // Filling the list is no change of the chosen view; only the
        // selection below may be one.
        const QSignalBlocker quiet(m_viewList);
        m_viewList->clear();
        m_viewList->addItems(names);
        m_viewList->setCurrentIndex(names.indexOf(name));
    }
    if (m_viewList->currentIndex() >= 0 && m_viewList->currentText() != before)
        cbbViewListChange(m_viewList->currentText());
}

void ClientGrid::cbbViewListChange(const QString &text)
{
    BuildClientGrid(text);
}

void ClientGrid::BuildClientGrid(const QString &viewName)
{
    QList<GridColumn> columns;
    try {
        for (const ViewColumn &column : ViewColumns(db(), viewName))
            columns.append({column.field, column.caption, column.width, Qt::AlignCenter});
    } catch (const DbError &e) {
        qDebug() << "view columns:" << e.message();
    }
    if (columns.isEmpty())
        columns.append({QStringLiteral("ClientName"), QStringLiteral("客户姓名"), 100, Qt::AlignCenter});
    m_model->setColumns(columns);
    applyColumnWidths();
}

void ClientGrid::btnDisplayViewSetClick()
{
    if (!ShowDisplayViewSet(&m_window))
        return;
    LoadViewList(CurrentViewName);
    // Also when the view's name did not change: its columns may have.
    BuildClientGrid(m_viewList->currentText());
}

void ClientGrid::titleClick(int column)
{
    if (!hasResult() || column < 0 || column >= m_model->columnCount())
        return;
    for (int shown = 0; shown < m_model->columnCount(); ++shown)
        m_model->setTitle(shown, withoutMarks(m_model->title(shown)));
    const QString field = m_model->fieldName(column);
    const bool ascending = m_model->sortText() != field + QStringLiteral(" ASC");
    bool sorted = false;
    {
        WaitCursor wait;
        try {
            sorted = m_model->setSortText(field + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
        } catch (const DbError &e) {
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        }
    }
    if (sorted)
        m_model->setTitle(column, m_model->title(column) + (ascending ? kAscendingMark : kDescendingMark));
}

void ClientGrid::lblSelectAllClick()
{
    if (!hasResult())
        return;
    WaitCursor wait;
    SelectAllRows(m_view);
}

void ClientGrid::lblSelectNoClick()
{
    ClearRowSelection(m_view);
}

void ClientGrid::lblSelectReverseClick()
{
    if (!hasResult())
        return;
    WaitCursor wait;
    InvertRowSelection(m_view);
}

std::vector<qint64> ClientGrid::selectedKeys() const
{
    return SelectedKeys(m_view);
}

bool ClientGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+A selects every row of the result as "全选" does; Del deletes as "删除".
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
            lblSelectAllClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            btnDelClientClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ClientGrid::btnDelClientClick()
{
    if (!hasResult() || m_model->rowCount() == 0)
        return;
    const std::vector<qint64> keys = selectedKeys();
    if (keys.empty())
        return;
    if (keys.size() == 1) {
        const int row = m_model->rowOfKey(keys.front());
        const QString name = m_model->value(row, QStringLiteral("ClientName")).toString().trimmed();
        if (ShowMsgBox(QStringLiteral("是否确定删除客户【") + name + QStringLiteral("】的所有信息？"),
                       QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) == mrCancel)
            return;
        deleteKeys(keys);
        ShowMsgBox(QStringLiteral("成功删除！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        return;
    }
    if (ShowMsgBox(QStringLiteral("是否确定删除所选信息？"), QStringLiteral("提示"), MsgKind::Confirmation,
                   MsgButtons::OkCancel) == mrCancel)
        return;
    m_deleteButton->setEnabled(false);
    deleteKeys(keys);
    m_deleteButton->setEnabled(true);
}

void ClientGrid::deleteKeys(const std::vector<qint64> &keys)
{
    WaitCursor wait;
    try {
        DeleteClients(db(), QList<qint64>(keys.begin(), keys.end()));
    } catch (const DbError &e) {
        // Nothing was deleted: the grid stays as it is.
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    m_model->removeKeys(keys);
    ClearRowSelection(m_view);
    showCount();
}

bool ClientGrid::personalNumbers(QStringList *mobiles, QStringList *phones)
{
    if (!hasResult() || m_model->rowCount() == 0)
        return false;
    const std::vector<qint64> keys = selectedKeys();
    if (keys.empty())
        return false;
    if (keys.size() > size_t(kMaxPickedClients)) {
        ShowMsgBox(PickLimitWarning(), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        return false;
    }
    ClientPick pick;
    try {
        WaitCursor wait;
        PickClients(db(), keys, &pick);
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return false;
    }
    *mobiles = pick.mobiles;
    *phones = pick.phones;
    return pick.hasNumbers();
}

void ClientGrid::mniSendSmsClick()
{
    if (!hasResult() || m_model->rowCount() == 0)
        return;
    const std::vector<qint64> keys = selectedKeys();
    if (keys.empty())
        return;
    NumberGatherer gatherer;
    {
        WaitCursor wait;
        try {
            for (const QString &phone : ClientMobilePhones(db(), keys))
                gatherer.add(phone);
        } catch (const DbError &e) {
            ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
            return;
        }
    }
    if (gatherer.isEmpty())
        return;
    if (ShowSendSms(JoinNumbers(gatherer.mobiles()), JoinNumbers(gatherer.phones()), QString(), &m_window))
        m_window.mniGetBalanceClick();
}
