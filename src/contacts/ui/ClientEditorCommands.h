#pragma once

#include <QObject>

class ContactPage;
class TFrmMain;

// The contact page's commands that open the contact editor: "添加" and
// "修改" (tool buttons and the grid's popup) and a double click on the grid,
// which only shows the contact. After a save the grid is filled again.
class ClientEditorCommands : public QObject
{
    Q_OBJECT

public:
    ClientEditorCommands(TFrmMain &window, ContactPage &page);

    // The handlers, also for tests.
    void btnAddClientClick();
    void btnEditClientClick();
    void grdClientInfoDblClick(int row);

private:
    // The ID of the grid's current contact (the first row when none is
    // current); -1 without contacts.
    qint64 currentClient() const;
    qint64 clientOfRow(int row) const;
    void refillGrid();

    TFrmMain &m_window;
    ContactPage &m_page;
};
