#include "contacts/ui/ClientEditorCommands.h"

#include "app/ui/Main.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactPage.h"
#include "contacts/ui/EditClientInfo.h"
#include "platform/db/WindowedTableModel.h"

#include <QAbstractButton>
#include <QTableView>

ClientEditorCommands::ClientEditorCommands(TFrmMain &window, ContactPage &page)
    : QObject(&page), m_window(window), m_page(page)
{
    for (const char *name : {"btnAddClient", "btnEditClient"})
        if (auto *button = m_window.findChild<QAbstractButton *>(QString::fromLatin1(name))) {
            button->setEnabled(true);
            connect(button, &QAbstractButton::clicked, this,
                    qstrcmp(name, "btnAddClient") == 0 ? &ClientEditorCommands::btnAddClientClick
                                                       : &ClientEditorCommands::btnEditClientClick);
        }
    m_window.enableCommand(QStringLiteral("mniAdd"), this, &ClientEditorCommands::btnAddClientClick);
    m_window.enableCommand(QStringLiteral("mniEdit"), this, &ClientEditorCommands::btnEditClientClick);
    connect(m_page.grid().view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { grdClientInfoDblClick(index.row()); });
}

qint64 ClientEditorCommands::clientOfRow(int row) const
{
    ClientGrid &grid = m_page.grid();
    if (!grid.hasResult() || row < 0 || row >= grid.model().rowCount())
        return -1;
    return grid.model().key(row);
}

qint64 ClientEditorCommands::currentClient() const
{
    const QModelIndex current = m_page.grid().view()->currentIndex();
    return clientOfRow(current.isValid() ? current.row() : 0);
}

void ClientEditorCommands::refillGrid()
{
    // Through the group click, as a click on the selected node; the root's
    // own contacts when no node was chosen yet (as at start).
    int group = 0;
    if (m_page.selectedGroup(&group))
        m_page.tvGroupClick();
    else
        m_page.showRootContacts();
}

void ClientEditorCommands::btnAddClientClick()
{
    if (ShowClientInfo(0, ClientEditMode::Add, &m_window))
        refillGrid();
}

void ClientEditorCommands::btnEditClientClick()
{
    const qint64 id = currentClient();
    if (id >= 0 && ShowClientInfo(id, ClientEditMode::Edit, &m_window))
        refillGrid();
}

void ClientEditorCommands::grdClientInfoDblClick(int row)
{
    const qint64 id = clientOfRow(row);
    if (id >= 0)
        ShowClientInfo(id, ClientEditMode::Browse, &m_window);
}
