#include "templates/ui/SelfhoodSms.h"

#include "ui_SelfhoodSms.h"

#include "contacts/ui/ClientLst.h"
#include "sending/ForbiddenWords.h"
#include "sending/Numbers.h"
#include "sending/OptOut.h"
#include "sending/SmsSender.h"
#include "sending/ui/SendWindowParts.h"
#include "sending/ui/SendingUi.h"
#include "sending/ui/SmsPreview.h"

#include "app/Session.h"
#include "app/ui/Main.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ClientPick.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"

#include <QMenu>

#include <optional>

namespace {} // namespace

TfrmSelfhoodSms::TfrmSelfhoodSms(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSelfhoodSms>())
{
    ui->setupUi(this);
    removeBorderIcons();

    MarkOptedOut(m_tels, m_phones);
    m_optOutHint = OptOutHint();
    ui->lstTels->setModel(&m_tels);
    ui->lstPhones->setModel(&m_phones);
    WireRecipientList(this, m_tels, ui->lstTels, ui->lblTelsSelectAll, ui->lblTelsSelectAllNo, ui->lblTelsSelectReverse,
                      ui->btnTelsClear);
    WireRecipientList(this, m_phones, ui->lstPhones, ui->lblPhonesSelectAll, ui->lblPhonesSelectAllNo,
                      ui->lblPhonesSelectReverse, ui->btnPhonesClear);
    connect(&m_tels, &RecipientListModel::countsChanged, this, &TfrmSelfhoodSms::showListCounts);
    connect(&m_phones, &RecipientListModel::countsChanged, this, &TfrmSelfhoodSms::showListCounts);

    loadFieldMenus();
    ui->lblHint->setText(QStringLiteral("个性短信一次最多发送%1条！").arg(kMaxPickedClients));

    connect(ui->btnOpenClientLst, &QPushButton::clicked, this, &TfrmSelfhoodSms::btnOpenClientLstClick);
    connect(ui->mmoSmsContent, &QPlainTextEdit::textChanged, this, &TfrmSelfhoodSms::mmoSmsContentChange);
    connect(ui->bsSkinButton12, &QPushButton::clicked, ui->mmoSmsContent, &QPlainTextEdit::clear);
    connect(ui->btnSendSms, &QPushButton::clicked, this, &TfrmSelfhoodSms::btnSendSmsClick);
    connect(ui->btnSmsPreview, &QPushButton::clicked, this, &TfrmSelfhoodSms::btnSmsPreviewClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    WirePhraseLibrary(this, ui->bsSkinButton10, ui->btnSavetoLibrary, ui->mmoSmsContent);

    ui->edtSendDate->setDate(Clock::system().now().date());
    ui->edtSendTime->setTime(QTime(0, 0, 0));
    ui->cbbSmsConPage->setCurrentIndex(0);
    showAccountLimits();
    showListCounts();
}

TfrmSelfhoodSms::~TfrmSelfhoodSms() = default;

void TfrmSelfhoodSms::loadFieldMenus()
{
    m_fieldMenu = new QMenu(ui->btnInsertCustomField);
    m_fieldMenu->setObjectName(QStringLiteral("pmnCustomFields"));
    try {
        m_menus = LoadFieldMenus(SharedDatabase(), Session::CurrentViewName);
    } catch (const DbError &e) {
        ReportError(QStringLiteral("无法读取联系人字段：") + e.message());
    }
    const struct {
        const char *name;
        QString title;
        const QList<FieldMenuItem> &items;
    } menus[] = {{"mniBaseField", QStringLiteral("基本字段"), m_menus.basic},
                 {"mniCustom", QStringLiteral("自定义字段"), m_menus.custom}};
    for (const auto &menu : menus) {
        QMenu *sub = m_fieldMenu->addMenu(menu.title);
        sub->menuAction()->setObjectName(QString::fromLatin1(menu.name));
        sub->setEnabled(!menu.items.isEmpty());
        for (const FieldMenuItem &item : menu.items) {
            QAction *action = sub->addAction(item.caption);
            action->setData(item.column);
            const QString caption = item.caption;
            connect(action, &QAction::triggered, this, [this, caption] { insertPlaceholder(caption); });
        }
    }
    ui->btnInsertCustomField->setMenu(m_fieldMenu);
}

void TfrmSelfhoodSms::insertPlaceholder(const QString &caption)
{
    ui->mmoSmsContent->insertPlainText(Placeholder(caption));
    ui->mmoSmsContent->setFocus();
}

void TfrmSelfhoodSms::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmSelfhoodSms::FormShow()
{
    ui->lblDisplay->setText(QStringLiteral("账户：%1   余额：%2点 可发短信%3条！")
                                .arg(Session::LoginName)
                                .arg(Session::BalancePoints)
                                .arg(Session::BalancePoints / kPointsPerPage));
    if (!InitialTels.isEmpty())
        m_tels.assign(SplitNumbers(InitialTels), true);
    if (!InitialPhones.isEmpty())
        m_phones.assign(SplitNumbers(InitialPhones), true);
    mmoSmsContentChange();
    ui->mmoSmsContent->setFocus();
}

void TfrmSelfhoodSms::showAccountLimits()
{
    ui->checkBox_longsmsgx->setEnabled(Session::LongSmsMaxChars != 0);
    ui->lbl_longsmstipgx->setText(QStringLiteral("(长短信总长度") + QString::number(Session::LongSmsMaxChars) +
                                  QStringLiteral("字，每") + QString::number(Session::LongSmsFeeChars) +
                                  QStringLiteral("字计1条短信费用)"));
}

MessageOptions TfrmSelfhoodSms::messageOptions() const
{
    MessageOptions options;
    options.text = WithOptOutHint(ui->mmoSmsContent->toPlainText(), m_optOutHint);
    options.numbering = ui->ChkUsePage->isChecked();
    options.pattern = ui->cbbSmsConPage->currentText();
    options.longMode = ui->checkBox_longsmsgx->isEnabled() && ui->checkBox_longsmsgx->isChecked();
    options.scheduled = ui->CheckBoxTimeSms->isChecked();
    options.scheduleAt = QDateTime(ui->edtSendDate->date(), ui->edtSendTime->time());
    return options;
}

void TfrmSelfhoodSms::showListCounts()
{
    ShowListCounts(ui->lblTelsDisplay, ui->lblPhonesDisplay, m_tels, m_phones);
    mmoSmsContentChange();
}

void TfrmSelfhoodSms::mmoSmsContentChange()
{
    // The template as typed: a placeholder counts its own characters.
    ShowPageCounters(ui->lblSmsConDisplay, ui->lblSmsCountDisplay,
                     WithOptOutHint(ui->mmoSmsContent->toPlainText(), m_optOutHint), m_tels, m_phones);
}

void TfrmSelfhoodSms::btnOpenClientLstClick()
{
    QStringList mobiles, phones;
    if (!PickClientNumbers(this, &mobiles, &phones) || (mobiles.isEmpty() && phones.isEmpty()))
        return;
    m_tels.assign(mobiles, true);
    m_phones.assign(phones, true);
}

void TfrmSelfhoodSms::btnSendSmsClick()
{
    if (m_sending)
        return;
    m_sending = true;
    WaitCursor wait;
    DisabledWhile disabled(ui->btnSendSms);
    const ForbiddenWords words = ForbiddenWords::load(ForbiddenWords::defaultFile());
    const MessageOptions options = messageOptions();

    SmsSender sender(SharedDatabase(), SharedGateway());
    std::optional<WindowSend> run(std::in_place, sender);
    // Nothing of the window changes, and it cannot be closed, while the send
    // runs; the progress dialog stays usable.
    setEnabled(false);
    m_sender = &sender;
    PersonalResult result;
    QString lookupError;
    try {
        result = SendPersonal(sender, SharedDatabase(), m_menus, m_tels.list(), m_phones.list(), options,
                              SessionLimits(), words, SessionGoOnline([this] {
                                  showAccountLimits();
                                  mmoSmsContentChange();
                              }));
    } catch (const DbError &e) {
        lookupError = e.message(); // the contacts could not be read: nothing was filed
    }
    m_sender = nullptr;
    run.reset();
    setEnabled(true);
    m_sending = false;

    if (!lookupError.isEmpty()) {
        ReportError(QStringLiteral("无法读取联系人（") + lookupError + QStringLiteral("），没有发送任何短信。"));
        return;
    }
    const SendResult &sent = result.send;
    if (sent.ran() && !sent.filingFailed && sent.reached > 0)
        m_sentText = ui->mmoSmsContent->toPlainText();
    if (result.tooLong && sent.ran() && !sent.filingFailed && !sent.cancelled) {
        // The copies before the long one were sent: they leave the list,
        // the rest stay for another try with a shorter copy.
        m_tels.removeTickedThrough(sent.reachedThrough[SendProgress::Mobiles]);
        AskedToConfirm(result.summary());
        if (!sent.writeError.isEmpty())
            ReportError(RecordFailureText(sent.writeError, sent.keptPending));
        return;
    }
    if (ShowSendOutcome(sent, result.summary(), m_tels, m_phones))
        accept();
}

void TfrmSelfhoodSms::btnSmsPreviewClick()
{
    WaitCursor wait;
    bool confirmed = false;
    {
        DisabledWhile disabled(ui->btnSmsPreview);
        if (m_tels.total() == 0 && m_phones.total() == 0)
            return;
        const MessageOptions options = messageOptions();
        if (options.text.trimmed().isEmpty()) {
            AskedToConfirm(QStringLiteral("请输入短信内容！"));
            return;
        }
        PersonalPreview preview;
        try {
            preview =
                PreviewPersonal(SharedDatabase(), m_menus, m_tels.list(), m_phones.list(), options, SessionLimits());
        } catch (const DbError &e) {
            ReportError(QStringLiteral("无法读取联系人：") + e.message());
            return;
        }
        QList<TfrmSmsPreview::CopyPage> pages;
        pages.reserve(qsizetype(preview.rows.size()));
        for (const PersonalPreviewRow &row : preview.rows)
            pages.append({row.number, row.page, QString()});
        auto *window = new TfrmSmsPreview(this);
        window->fillCopies(pages, options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString());
        QString note = preview.countsText();
        if (preview.tooLong)
            note += QStringLiteral("\n有的短信超过长短信总长度，发送到该号码时会停止：") +
                    CopyTooLongMessage(SessionLimits());
        window->setNote(note);
        confirmed = ShowSmsPreview(window);
    }
    if (confirmed)
        btnSendSmsClick();
}

bool TfrmSelfhoodSms::hasUnsentWork() const
{
    return HoldsUnsentWork(m_tels, m_phones, ui->mmoSmsContent->toPlainText(), m_sentText);
}

void TfrmSelfhoodSms::reject()
{
    const QString unsent = hasUnsentWork()
                               ? QStringLiteral("号码或短信内容还没有发送，关闭窗口后不再保留。是否关闭个性短信窗口？")
                               : QString();
    if (SendWindowMayClose(m_sender, unsent))
        TfrmBase::reject();
}

bool ShowSelfhoodSms(const QString &mobiles, const QString &phones, QWidget *parent)
{
    if (!parent)
        parent = FrmMain();
    auto *window = new TfrmSelfhoodSms(parent);
    window->InitialTels = mobiles;
    window->InitialPhones = phones;
    // Modal to its opener only: the shared progress dialog must take its
    // "取消" while a send runs.
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return window->exec() == QDialog::Accepted;
}
