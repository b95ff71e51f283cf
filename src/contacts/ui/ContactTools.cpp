#include "contacts/ui/ContactTools.h"

#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ClientSearch.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ClientInfoFiltrate.h"
#include "contacts/ui/ClientInfoReplace.h"
#include "contacts/ui/ContactPage.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

ContactTools::ContactTools(TFrmMain &window, ContactPage &page)
    : QObject(&page), m_window(window), m_page(page),
      m_searchBox(window.findChild<QLineEdit *>(QStringLiteral("edtSelectCon")))
{
    const struct {
        const char *button;
        void (ContactTools::*handler)();
    } buttons[] = {{"btnFastSelect", &ContactTools::btnFastSelectClick},
                   {"btnClientInfoReplace", &ContactTools::btnClientInfoReplaceClick},
                   {"bsSkinSpeedButton5", &ContactTools::bsSkinSpeedButton5Click}};
    for (const auto &entry : buttons)
        if (auto *button = window.findChild<QAbstractButton *>(QString::fromLatin1(entry.button))) {
            button->setEnabled(true);
            connect(button, &QAbstractButton::clicked, this, entry.handler);
        }
    m_searchBox->setEnabled(true);
    // Enter in the box searches at once.
    m_searchBox->installEventFilter(this);
}

bool ContactTools::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchBox && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnFastSelectClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ContactTools::btnFastSelectClick()
{
    // A node below the root limits the search to its own contacts.
    int group = kRootGroupId;
    const bool selected = m_page.selectedGroup(&group);
    const std::optional<ClientSearch> search = ClientSearch::forText(
        m_searchBox->text(), selected && group != kRootGroupId ? std::optional<int>(group) : std::nullopt);
    if (!search) {
        ShowMsgBox(kSearchRefused, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        return;
    }
    m_page.grid().fill(*search);
}

void ContactTools::btnClientInfoReplaceClick()
{
    if (ShowClientInfoReplace(&m_window))
        showAgain();
}

void ContactTools::bsSkinSpeedButton5Click()
{
    if (ShowClientInfoFiltrate(&m_window))
        showAgain();
}

void ContactTools::showAgain()
{
    // The search stays a search: refilling the selected group instead would
    // show other contacts than the search box says, or none at all.
    if (!m_page.grid().refill())
        m_page.tvGroupClick();
}
