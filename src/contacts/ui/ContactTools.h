#pragma once

#include <QObject>

class ContactPage;
class QLineEdit;
class TFrmMain;

// The contact page's quick search box and its two bulk edits: "快速查找"
// fills the grid with the contacts the search finds (in the selected group,
// or all of them at the root), "替换" and "过滤" open their dialogs and, when
// they change contacts, show again what the grid showed (the search or the
// group).
class ContactTools : public QObject
{
    Q_OBJECT

public:
    ContactTools(TFrmMain &window, ContactPage &page);

    // The handlers, also for tests.
    void btnFastSelectClick();
    void btnClientInfoReplaceClick();
    void bsSkinSpeedButton5Click(); // "过滤"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAgain();

    TFrmMain &m_window;
    ContactPage &m_page;
    QLineEdit *m_searchBox;
};
