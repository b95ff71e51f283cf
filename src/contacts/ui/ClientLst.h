#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/ClientPick.h"
#include "contacts/GroupTree.h"

#include <QModelIndex>
#include <QStringList>

#include <memory>

class WindowedTableModel;

namespace Ui {
class TfrmClientLst;
}

// The contact picker: the user browses the groups, selects contacts and
// hands their numbers back to a send window, split into a mobile list and a
// PHS list (at most 500 contacts a pick, ClientPick.h). A search box finds
// contacts in the chosen group (or all of them at the root).
class TfrmClientLst : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmClientLst(QWidget *parent = nullptr);
    ~TfrmClientLst() override;

    // The pick of the last "确定[&O]" that closed the window.
    const ClientPick &pick() const { return m_pick; }
    WindowedTableModel &model() { return *m_model; }

    // The handlers, also for tests.
    void tvGroupClick();
    void btnFastSelectClick();
    void btnOKClick();
    // A double click picks the contact of that row, as 确定 would.
    void grdClientInfoDblClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void showQuery(const QString &sql, const QVariantList &values);

    std::unique_ptr<Ui::TfrmClientLst> ui;
    WindowedTableModel *m_model;
    GroupTree m_groups;
    QString m_countFormat;
    ClientPick m_pick;
    bool m_shown = false;
};

// Creates the picker, shows it modally and frees it; true with the chosen
// contacts and their two number lists when it closed with OK.
bool ShowClientLst(QWidget *parent, ClientPick *pick);
// The same in the form the send window asks for its "通讯录导入".
bool PickClientNumbers(QWidget *parent, QStringList *mobiles, QStringList *phones);
