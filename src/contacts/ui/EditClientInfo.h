#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/ClientEditor.h"

#include <QList>

#include <memory>

namespace Ui {
class TfrmClientInfo;
}

// The contact editor: adds a contact (several in a row with "继续添加"),
// edits one or only shows it. The first page holds the basic columns; the
// "自定义信息" page the custom slots switched on in any view, laid out from
// their definition rows when the window is created. The rules of a save are
// those of ClientEditor.h.
class TfrmClientInfo : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmClientInfo(QWidget *parent = nullptr);
    ~TfrmClientInfo() override;

    qint64 ClientID = 0;
    ClientEditMode Mode = ClientEditMode::Add;
    bool Saved = false; // a contact was saved while the window stayed open

    // What the boxes hold now, as a save reads them.
    ClientInput input() const;
    // The slots the custom page shows, in its order.
    const QList<CustomSlot> &customSlots() const { return m_slots; }

    // The handlers, also for tests.
    void FormShow();                // caption and boxes by Mode
    void edtClientNationalIDExit(); // the ID box loses the focus
    void btnSaveClick();
    void btnCancelClick();

    // Closing by Esc or the title bar reports OK too once a contact was saved.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutCustomFields();
    void LoadGroupChoices();
    void ClearInputs();
    void LoadClient();
    void showInput(const ClientInput &input);
    QWidget *control(const QString &column) const;
    void focusColumn(const QString &column);

    std::unique_ptr<Ui::TfrmClientInfo> ui;
    QList<GroupChoice> m_groups;
    QList<CustomSlot> m_slots;
    ClientInput m_hidden; // what the boxes were given: slots without a box keep it
};

// Creates the window, shows it modally and frees it; true when it closed
// with OK (also after Cancel once a contact was saved).
bool ShowClientInfo(qint64 clientId, ClientEditMode mode, QWidget *parent = nullptr);
