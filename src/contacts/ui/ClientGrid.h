#pragma once

#include "contacts/ClientQuery.h"
#include "contacts/ClientSearch.h"

#include <QObject>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QTableView;
class TFrmMain;
class WindowedTableModel;

struct GridColumn;

// The five fixed columns of a contact grid before a view is chosen (and of
// the picker's grid): 客户姓名, 手机, 电话, 公司, 生日.
QList<GridColumn> FixedClientColumns(int width, Qt::Alignment alignment);

// The contact grid of the main window's contact page: the columns of the
// chosen display view, the row-count panel, sorting by a title click, the
// selection helpers, deleting the selected contacts and sending to them.
// The grid holds only the keys of its result (WindowedTableModel), so every
// operation works on a million contacts without reading them all.
class ClientGrid : public QObject
{
    Q_OBJECT

public:
    explicit ClientGrid(TFrmMain &window, QObject *parent = nullptr);

    WindowedTableModel &model() { return *m_model; }
    QTableView *view() const { return m_view; }

    // Shows the contacts of a fill in query order and puts the count into
    // pnlClientInfo. The columns stay as they are.
    void fill(const ClientFill &fill);
    // The same for the contacts a quick search finds.
    void fill(const ClientSearch &search);
    // Runs what the grid shows again (a group's contacts or a search, in its
    // sort order) after contacts changed; false when it shows nothing yet.
    bool refill();
    // Whether a fill has shown contacts (before it the grid shows only its
    // titles, and sorting, selecting and deleting do nothing).
    bool hasResult() const;
    // The row-count panel's text for a count ("共%d行记录").
    QString countText(qint64 count) const;

    // Fills cbbViewList with the views and selects the named one; the grid's
    // columns are rebuilt when the combo's text changes.
    void LoadViewList(const QString &name);
    // The columns of a view (a view without shown columns: the name column).
    void BuildClientGrid(const QString &viewName);
    // "列表显示配置".
    void btnDisplayViewSetClick();

    // A click on the title of a shown column.
    void titleClick(int column);

    // The selection helpers; after "全选" and "反选" the first row is current.
    void lblSelectAllClick();
    void lblSelectNoClick();
    void lblSelectReverseClick();
    // The keys of the selected rows, in row order.
    std::vector<qint64> selectedKeys() const;

    // "删除": asks, then deletes the selected contacts in one transaction.
    void btnDelClientClick();
    // "发送短信": the selected contacts' numbers into the send window.
    void mniSendSmsClick();
    // "发送个性短信": the selected contacts' numbers (at most 500 contacts,
    // else a warning) in a mobile and a PHS list; false when there is
    // nothing to send to.
    bool personalNumbers(QStringList *mobiles, QStringList *phones);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpView();
    void applyColumnWidths();
    void cbbViewListChange(const QString &text);
    void showCount();
    void showQuery(const QString &sql, const QVariantList &values);
    void deleteKeys(const std::vector<qint64> &keys);

    TFrmMain &m_window;
    QTableView *m_view;
    WindowedTableModel *m_model;
    QComboBox *m_viewList;
    QLabel *m_countPanel;
    QWidget *m_deleteButton;
    QString m_countFormat;
    bool m_filled = false;
};
