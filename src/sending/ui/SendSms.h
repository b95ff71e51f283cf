#pragma once

#include "app/ui/BaseFrm.h"
#include "sending/SendPlan.h"
#include "sending/ui/RecipientListModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class SmsSender;

namespace Ui {
class TfrmSendSms;
}

// The ordinary send window: two recipient lists with check marks, the text,
// page numbering, scheduled and long-message sending, and the send pipeline.
class TfrmSendSms : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmSendSms(QWidget *parent = nullptr);
    ~TfrmSendSms() override;

    // Handed in by the opener before the window is shown.
    QString InitialTels;
    QString InitialPhones;
    QString InitialContent;

    RecipientListModel &tels() { return m_tels; }
    RecipientListModel &phones() { return m_phones; }
    // The message options of the controls.
    MessageOptions messageOptions() const;

    // The commands, also for tests.
    void btnAddTelNoClick();
    void btnSendSmsClick();
    void btnSmsPreviewClick();
    // "Txt导入" and "CSV文件导入": the shared open dialog, then the import.
    bool ImportNumberFile(const QString &filter);
    // "号码导入" → "Excel导入": the numbers of a worksheet column into both lists.
    void mniExcelInsertClick();
    // "通讯录导入": the contact picker's lists replace both lists, all ticked.
    void bsSkinButton5Click();

    // Esc, "关闭" and the frame's close: while a send runs they offer to
    // cancel it; numbers or a text not sent are discarded only when the
    // user says so.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    // The page lengths and the long-message limits of the account.
    void showAccountLimits();
    void mmoSmsContentChange();
    void showListCounts();
    bool hasUnsentWork() const;

    std::unique_ptr<Ui::TfrmSendSms> ui;
    RecipientListModel m_tels;
    RecipientListModel m_phones;
    QString m_optOutHint; // appended to the text when the settings ask for it
    bool m_shown = false;
    bool m_sending = false;
    SmsSender *m_sender = nullptr; // the send running
    QString m_sentText;            // the text of the last send that reached anyone
};

// Creates the window with the three texts, shows it modally and frees it;
// true when it closed after a completed send.
bool ShowSendSms(const QString &mobiles, const QString &phones, const QString &content, QWidget *parent = nullptr);

// What "通讯录导入" opens: the contact picker of the contact book's windows,
// which build on these, so the program hands it in at start (the button is
// disabled without one). It returns true with the chosen contacts' numbers.
using ContactPicker = std::function<bool(QWidget *parent, QStringList *mobiles, QStringList *phones)>;
void SetContactPicker(ContactPicker picker);
