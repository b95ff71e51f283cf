#pragma once

#include "app/ui/BaseFrm.h"
#include "sending/SendPlan.h"
#include "sending/ui/RecipientListModel.h"
#include "templates/PersonalSms.h"

#include <QString>

#include <memory>

class QMenu;
class SmsSender;

namespace Ui {
class TfrmSelfhoodSms;
}

// The personalised message window (个性短信): the two recipient lists, the
// template with its insert menu of contact fields, and the send of each
// contact's own copy.
class TfrmSelfhoodSms : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmSelfhoodSms(QWidget *parent = nullptr);
    ~TfrmSelfhoodSms() override;

    // Handed in by the opener before the window is shown (comma-separated).
    QString InitialTels;
    QString InitialPhones;

    RecipientListModel &tels() { return m_tels; }
    RecipientListModel &phones() { return m_phones; }
    MessageOptions messageOptions() const;
    const FieldMenus &fieldMenus() const { return m_menus; }
    QMenu *fieldMenu() const { return m_fieldMenu; }

    // The commands, also for tests.
    // Replaces the selection of the template (or inserts at the caret) by
    // the field's placeholder.
    void insertPlaceholder(const QString &caption);
    void btnSendSmsClick();
    void btnSmsPreviewClick();
    // "打开通讯录": the contact picker's lists replace both lists, all ticked.
    void btnOpenClientLstClick();

    // Esc, "关闭" and the frame's close: while a send runs they offer to
    // cancel it; numbers or a template not sent are discarded only when the
    // user says so.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void loadFieldMenus();
    void showAccountLimits();
    void mmoSmsContentChange();
    void showListCounts();
    bool hasUnsentWork() const;

    std::unique_ptr<Ui::TfrmSelfhoodSms> ui;
    RecipientListModel m_tels;
    RecipientListModel m_phones;
    FieldMenus m_menus;
    QMenu *m_fieldMenu = nullptr;
    QString m_optOutHint;
    bool m_shown = false;
    bool m_sending = false;
    SmsSender *m_sender = nullptr;
    QString m_sentText;
};

// Creates the window with the two lists, shows it modally and frees it;
// true when it closed after a completed send.
bool ShowSelfhoodSms(const QString &mobiles, const QString &phones, QWidget *parent = nullptr);
