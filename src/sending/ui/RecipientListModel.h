#pragma once

#include "sending/NumberSet.h"
#include "sending/RecipientList.h"

#include <QAbstractListModel>

// A recipient list as a checkable list model, for lists of any size in a
// QListView. Every change goes through the model so the view and the counts
// stay in step; countsChanged() follows each one.
class RecipientListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RecipientListModel(QObject *parent = nullptr);

    const RecipientList &list() const { return m_list; }
    int total() const { return m_list.size(); }
    int ticked() const { return m_list.tickedCount(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Numbers on the opt-out list are shown struck out and grey, with a tip:
    // the send leaves them out.
    void setOptedOut(const NumberSet &numbers);
    bool isOptedOut(int row) const;

    void assign(const QStringList &numbers, bool ticked);
    bool prepend(const QString &number, bool ticked);
    // RecipientList::addTicked.
    void addTicked(const QStringList &numbers);
    void clear();
    // RecipientList::removeTickedThrough.
    void removeTickedThrough(int position);
    void tickAll();
    void tickNone();
    void invert();

signals:
    void countsChanged(int total, int ticked);

private:
    void changedAll();

    RecipientList m_list;
    NumberSet m_optedOut;
};
