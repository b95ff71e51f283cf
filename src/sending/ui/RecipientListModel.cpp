#include "sending/ui/RecipientListModel.h"

#include "sending/OptOut.h"

#include <QColor>
#include <QFont>

RecipientListModel::RecipientListModel(QObject *parent) : QAbstractListModel(parent) {}

int RecipientListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

QVariant RecipientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_list.number(index.row());
    if (role == Qt::CheckStateRole)
        return m_list.isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (isOptedOut(index.row())) {
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        if (role == Qt::FontRole) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        if (role == Qt::ToolTipRole)
            return QStringLiteral("这个号码已退订，发送时不会发给它。");
    }
    return {};
}

void RecipientListModel::setOptedOut(const NumberSet &numbers)
{
    m_optedOut = numbers;
    if (m_list.size() > 0)
        emit dataChanged(index(0), index(m_list.size() - 1));
}

bool RecipientListModel::isOptedOut(int row) const
{
    return m_optedOut.size() > 0 && row >= 0 && row < m_list.size() && IsOptedOut(m_list.number(row), m_optedOut);
}

bool RecipientListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_list.size())
        return false;
    m_list.setTicked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit countsChanged(total(), ticked());
    return true;
}

Qt::ItemFlags RecipientListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void RecipientListModel::assign(const QStringList &numbers, bool ticked)
{
    beginResetModel();
    m_list.assign(numbers, ticked);
    endResetModel();
    emit countsChanged(total(), this->ticked());
}

bool RecipientListModel::prepend(const QString &number, bool ticked)
{
    if (number.isEmpty() || m_list.contains(number))
        return false;
    beginInsertRows(QModelIndex(), 0, 0);
    m_list.prepend(number, ticked);
    endInsertRows();
    emit countsChanged(total(), this->ticked());
    return true;
}

void RecipientListModel::addTicked(const QStringList &numbers)
{
    beginResetModel();
    m_list.addTicked(numbers);
    endResetModel();
    emit countsChanged(total(), ticked());
}

void RecipientListModel::clear()
{
    beginResetModel();
    m_list.clear();
    endResetModel();
    emit countsChanged(0, 0);
}

void RecipientListModel::removeTickedThrough(int position)
{
    beginResetModel();
    m_list.removeTickedThrough(position);
    endResetModel();
    emit countsChanged(total(), ticked());
}

void RecipientListModel::tickAll()
{
    m_list.tickAll();
    changedAll();
}

void RecipientListModel::tickNone()
{
    m_list.tickNone();
    changedAll();
}

void RecipientListModel::invert()
{
    m_list.invert();
    changedAll();
}

void RecipientListModel::changedAll()
{
    if (m_list.size() > 0)
        emit dataChanged(index(0), index(m_list.size() - 1), {Qt::CheckStateRole});
    emit countsChanged(total(), ticked());
}
