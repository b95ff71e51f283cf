#include "sending/ui/SendWindowParts.h"

#include "sending/ui/PhraseLibraryAccess.h"
#include "sending/ui/RecipientListModel.h"
#include "sending/ui/SendingUi.h"

#include "sending/OptOut.h"
#include "sending/SendPlan.h"
#include "sending/SmsSender.h"
#include "sending/SplitPages.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"

#include <QDebug>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

void WireRecipientList(QObject *context, RecipientListModel &model, QListView *view, QLabel *all, QLabel *none,
                       QLabel *invert, QAbstractButton *clear)
{
    view->setUniformItemSizes(true);
    for (QLabel *link : {all, none, invert}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setFocusPolicy(Qt::TabFocus);
    }
    QObject::connect(all, &QLabel::linkActivated, context, [&model] { model.tickAll(); });
    QObject::connect(none, &QLabel::linkActivated, context, [&model] { model.tickNone(); });
    QObject::connect(invert, &QLabel::linkActivated, context, [&model] { model.invert(); });
    QObject::connect(clear, &QAbstractButton::clicked, context, [&model] { model.clear(); });
}

void WirePhraseLibrary(QWidget *window, QPushButton *open, QPushButton *save, QPlainTextEdit *memo)
{
    if (!phraseLibraryAccess().choose)
        return;
    for (QPushButton *button : {open, save}) {
        button->setEnabled(true);
        button->setToolTip(QString());
    }
    QObject::connect(open, &QPushButton::clicked, window, [window, memo] {
        QString text;
        if (phraseLibraryAccess().choose(window, &text))
            memo->setPlainText(text);
    });
    QObject::connect(save, &QPushButton::clicked, window, [window, memo] {
        const QString text = memo->toPlainText().trimmed();
        if (!text.isEmpty())
            phraseLibraryAccess().save(window, text);
    });
}

void MarkOptedOut(RecipientListModel &tels, RecipientListModel &phones)
{
    try {
        const NumberSet optedOut = LoadOptOutNumbers(SharedDatabase());
        tels.setOptedOut(optedOut);
        phones.setOptedOut(optedOut);
    } catch (const DbError &e) {
        qWarning() << "the opt-out list could not be read:" << e.message();
    }
}

WindowSend::WindowSend(SmsSender &sender)
{
    sender.setWaiter(&m_waiter);
    sender.setOnLossyText([](const QStringList &characters) {
        return ShowMsgBox(LossyTextQuestion(characters), QStringLiteral("提示"), MsgKind::Confirmation,
                          MsgButtons::YesNo) == mrYes;
    });
    sender.setOnGatewayDown([] { return AskYesNo(QStringLiteral("无法连接短信网关，是否继续发送其余号码？")); });
    auto current = std::make_shared<SendProgress::List>(SendProgress::Mobiles);
    auto started = std::make_shared<bool>(false);
    SmsSender *running = &sender;
    sender.setProgress([current, started, running](const SendProgress &step) {
        TProgressDialog &progress = SharedProgress();
        if (!*started) {
            // Shown once for the whole send: its "取消" holds for every list.
            *started = true;
            *current = step.list;
            progress.setLabel(TProgressDialog::defaultLabel());
            progress.setRange(0, step.total);
            progress.setPosition(0);
            progress.setOnCancel([running] { running->cancel(); });
            // The send must not go on unseen: no "关闭".
            progress.setCloseOffered(false);
            progress.Show();
        } else if (step.list != *current) {
            // A new list: the bar starts again with the list's size.
            *current = step.list;
            progress.setRange(0, step.total);
            progress.setPosition(0);
        }
        progress.setPosition(step.position);
        return !progress.isCancelled();
    });
}

WindowSend::~WindowSend()
{
    TProgressDialog &progress = SharedProgress();
    progress.setOnCancel(nullptr);
    if (progress.isShown())
        progress.Close();
}

bool HoldsUnsentWork(const RecipientListModel &tels, const RecipientListModel &phones, const QString &text,
                     const QString &sentText)
{
    return tels.total() > 0 || phones.total() > 0 || (!text.trimmed().isEmpty() && text != sentText);
}

bool SendWindowMayClose(SmsSender *running, const QString &unsentQuestion)
{
    if (running) {
        if (AskYesNo(QStringLiteral("正在发送短信，是否取消发送？")))
            running->cancel();
        return false;
    }
    return unsentQuestion.isEmpty() || AskYesNo(unsentQuestion);
}

bool ShowSendOutcome(const SendResult &result, const QString &summary, RecipientListModel &tels,
                     RecipientListModel &phones)
{
    if (!result.ran()) {
        if (!result.refusal.message.isEmpty())
            ShowKind(result.refusal.message, result.refusal.kind);
        return false;
    }
    if (result.filingFailed) {
        // Nothing went out; the numbers stay ticked for another try.
        ReportError(QStringLiteral("短信无法存入发信箱（") + result.writeError +
                    QStringLiteral("），没有发送任何短信，请稍后再试。"));
        return false;
    }
    if (result.cancelled) {
        // The window keeps what was not sent, ticked, and only that: what
        // was reached is in the boxes.
        tels.removeTickedThrough(result.reachedThrough[SendProgress::Mobiles]);
        phones.removeTickedThrough(result.reachedThrough[SendProgress::Phones]);
        QString text = summary;
        if (result.notReached > 0)
            text += QStringLiteral("未发送的号码仍勾选在窗口中。");
        Inform(text);
        if (!result.writeError.isEmpty())
            ReportError(RecordFailureText(result.writeError, result.keptPending));
        return false;
    }
    Inform(summary);
    if (!result.writeError.isEmpty())
        ReportError(RecordFailureText(result.writeError, result.keptPending) +
                    QStringLiteral("未发送的短信留在发信箱中。"));
    return true;
}

void ShowListCounts(QLabel *telsLabel, QLabel *phonesLabel, const RecipientListModel &tels,
                    const RecipientListModel &phones)
{
    telsLabel->setText(QStringLiteral("手机号码 共%1个 选择%2个").arg(tels.total()).arg(tels.ticked()));
    phonesLabel->setText(QStringLiteral("小灵通号码 共%1个 选择%2个").arg(phones.total()).arg(phones.ticked()));
}

void ShowPageCounters(QLabel *contentLabel, QLabel *totalLabel, const QString &text, const RecipientListModel &tels,
                      const RecipientListModel &phones)
{
    const PageCounts pages = CountPages(text, Session::IsOnline, Session::MobilePageChars);
    contentLabel->setText(QStringLiteral("短信内容%1字，手机%2条，小灵通%3条。")
                              .arg(CharacterCount(text.trimmed()))
                              .arg(pages.mobilePages)
                              .arg(pages.phsPages));
    const qint64 mobile = qint64(tels.ticked()) * pages.mobilePages;
    const qint64 phs = qint64(phones.ticked()) * pages.phsPages;
    totalLabel->setText(QStringLiteral("共记%1条短信：手机%2条　小灵通%3条").arg(mobile + phs).arg(mobile).arg(phs));
}
