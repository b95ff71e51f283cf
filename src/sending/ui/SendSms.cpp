#include "sending/ui/SendSms.h"
#include "sending/ui/SendWindowParts.h"
#include "sending/ui/SheetNumbersAccess.h"

#include "ui_SendSms.h"

#include "sending/ForbiddenWords.h"
#include "sending/NumberImport.h"
#include "sending/Numbers.h"
#include "sending/OptOut.h"
#include "sending/SmsSender.h"
#include "sending/ui/SendingUi.h"
#include "sending/ui/SmsPreview.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "platform/Clock.h"

#include <QDebug>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <optional>

namespace {

ContactPicker &contactPicker()
{
    static ContactPicker picker;
    return picker;
}

} // namespace

TfrmSendSms::TfrmSendSms(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSendSms>())
{
    ui->setupUi(this);
    removeBorderIcons();

    MarkOptedOut(m_tels, m_phones);
    m_optOutHint = OptOutHint();
    ui->lstTels->setModel(&m_tels);
    ui->lstPhones->setModel(&m_phones);
    WireRecipientList(this, m_tels, ui->lstTels, ui->lblTelsAll, ui->lblTelsNone, ui->lblTelsInvert, ui->btnTelsClear);
    WireRecipientList(this, m_phones, ui->lstPhones, ui->lblPhonesAll, ui->lblPhonesNone, ui->lblPhonesInvert,
                      ui->btnPhonesClear);
    connect(&m_tels, &RecipientListModel::countsChanged, this, &TfrmSendSms::showListCounts);
    connect(&m_phones, &RecipientListModel::countsChanged, this, &TfrmSendSms::showListCounts);

    auto *importMenu = new QMenu(ui->btnInsertTelsAndPhones);
    importMenu->addAction(ui->mniTxtInsert);
    importMenu->addAction(ui->mniExcelInsert);
    importMenu->addAction(ui->mniCSVInsert);
    ui->btnInsertTelsAndPhones->setMenu(importMenu);
    connect(ui->mniTxtInsert, &QAction::triggered, this,
            [this] { ImportNumberFile(QStringLiteral("文本文件(*.txt)|*.txt")); });
    connect(ui->mniCSVInsert, &QAction::triggered, this,
            [this] { ImportNumberFile(QStringLiteral("CSV(逗号分隔)(*.csv)|*.csv")); });
    ui->mniExcelInsert->setEnabled(bool(sheetNumbersImport()));
    connect(ui->mniExcelInsert, &QAction::triggered, this, &TfrmSendSms::mniExcelInsertClick);

    ui->bsSkinButton5->setEnabled(bool(contactPicker()));
    connect(ui->bsSkinButton5, &QPushButton::clicked, this, &TfrmSendSms::bsSkinButton5Click);
    connect(ui->btnAddTelNo, &QPushButton::clicked, this, &TfrmSendSms::btnAddTelNoClick);
    // Enter adds the number and leaves the focus in the box for the next
    // one, instead of moving on as Enter does elsewhere in the window.
    ui->edtAddTelNo->installEventFilter(this);
    // The box is at least as wide as its hint text in the skin's font and
    // padding, so the hint is never cut off.
    ui->edtAddTelNo->ensurePolished();
    QStyleOptionFrame frame;
    frame.initFrom(ui->edtAddTelNo);
    frame.lineWidth = ui->edtAddTelNo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, ui->edtAddTelNo);
    const QFontMetrics metrics(ui->edtAddTelNo->font());
    const QSize hint(metrics.horizontalAdvance(ui->edtAddTelNo->placeholderText()) + 8, metrics.height());
    ui->edtAddTelNo->setMinimumWidth(
        ui->edtAddTelNo->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, hint, ui->edtAddTelNo).width());
    connect(ui->mmoSmsContent, &QPlainTextEdit::textChanged, this, &TfrmSendSms::mmoSmsContentChange);
    connect(ui->bsSkinButton12, &QPushButton::clicked, ui->mmoSmsContent, &QPlainTextEdit::clear);
    connect(ui->btnSendSms, &QPushButton::clicked, this, &TfrmSendSms::btnSendSmsClick);
    connect(ui->btnSmsPreview, &QPushButton::clicked, this, &TfrmSendSms::btnSmsPreviewClick);
    connect(ui->bsSkinButton6, &QPushButton::clicked, this, &QDialog::reject);
    WirePhraseLibrary(this, ui->btnOpenSmsLibrary, ui->btnSavetoLibrary, ui->mmoSmsContent);

    ui->edtSendDate->setDate(Clock::system().now().date());
    ui->edtSendTime->setTime(QTime(0, 0, 0));
    ui->cbbSmsConPage->setCurrentIndex(0);
    showListCounts();
}

TfrmSendSms::~TfrmSendSms() = default;

bool TfrmSendSms::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtAddTelNo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            btnAddTelNoClick();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmSendSms::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmSendSms::showAccountLimits()
{
    // Online without a page length from the gateway, pages are cut and
    // counted by the default length, and the window says so.
    const bool noPageLength = Session::IsOnline && Session::MobilePageChars < 1;
    ui->lblSmsFeeInfo->setText(QStringLiteral("手机号码接收字数：") +
                               QString::number(noPageLength ? kDefaultMobilePageChars : Session::MobilePageChars) +
                               QStringLiteral("字") +
                               (noPageLength ? QStringLiteral("（网关未给出每条字数，按") +
                                                   QString::number(kDefaultMobilePageChars) + QStringLiteral("字分条）")
                                             : QString()) +
                               QStringLiteral("\n小灵通号码接收字数：58字"));
    ui->checkBox_longsms->setEnabled(Session::LongSmsMaxChars != 0);
    ui->lbl_longsmstip->setText(QStringLiteral("(长短信总长度") + QString::number(Session::LongSmsMaxChars) +
                                QStringLiteral("字，每") + QString::number(Session::LongSmsFeeChars) +
                                QStringLiteral("字计1条短信费用)"));
}

void TfrmSendSms::FormShow()
{
    showAccountLimits();
    if (!InitialTels.isEmpty())
        m_tels.assign(SplitNumbers(InitialTels), true);
    if (!InitialPhones.isEmpty())
        m_phones.assign(SplitNumbers(InitialPhones), true);
    if (!InitialContent.isEmpty())
        ui->mmoSmsContent->setPlainText(InitialContent);
    mmoSmsContentChange();
    ui->edtAddTelNo->setFocus();
}

MessageOptions TfrmSendSms::messageOptions() const
{
    MessageOptions options;
    options.text = WithOptOutHint(ui->mmoSmsContent->toPlainText(), m_optOutHint);
    options.numbering = ui->ChkUsePage->isChecked();
    options.pattern = ui->cbbSmsConPage->currentText();
    options.longMode = ui->checkBox_longsms->isEnabled() && ui->checkBox_longsms->isChecked();
    options.scheduled = ui->CheckBoxTimeSms->isChecked();
    options.scheduleAt = QDateTime(ui->edtSendDate->date(), ui->edtSendTime->time());
    return options;
}

void TfrmSendSms::btnAddTelNoClick()
{
    const QString number = EnteredNumber(ui->edtAddTelNo->text());
    ui->edtAddTelNo->setFocus();
    if (number.isEmpty()) {
        ui->edtAddTelNo->clear();
        return;
    }
    const bool mobile = IsMobileNumber(number);
    if ((mobile && m_tels.prepend(number, true)) ||
        (!mobile && IsPhsNumber(number) && m_phones.prepend(number, true))) {
        ui->edtAddTelNo->clear();
        return;
    }
    // Refused: the text stays in the box to be corrected, and the user
    // hears why.
    if (mobile || IsPhsNumber(number))
        Warn(QStringLiteral("号码 ") + number + QStringLiteral(" 已在") +
             (mobile ? QStringLiteral("手机号码") : QStringLiteral("小灵通号码")) + QStringLiteral("列表中。"));
    else
        Warn(QStringLiteral("“") + ui->edtAddTelNo->text().trimmed() +
             QStringLiteral("”不是手机号码或小灵通号码，没有添加：手机号码为11位数字，小灵通号码为区号加号码，"
                            "共11或12位数字。"));
    ui->edtAddTelNo->selectAll();
}

void TfrmSendSms::bsSkinButton5Click()
{
    if (!contactPicker())
        return;
    QStringList mobiles, phones;
    if (!contactPicker()(this, &mobiles, &phones))
        return;
    // Added to what the lists hold, so numbers typed or imported before are kept.
    m_tels.addTicked(mobiles);
    m_phones.addTicked(phones);
}

void TfrmSendSms::showListCounts()
{
    ShowListCounts(ui->lblTelsDisplay, ui->lblPhonesDisplay, m_tels, m_phones);
    mmoSmsContentChange();
}

void TfrmSendSms::mmoSmsContentChange()
{
    ShowPageCounters(ui->lblSmsConDisplay, ui->lblSmsCountDisplay,
                     WithOptOutHint(ui->mmoSmsContent->toPlainText(), m_optOutHint), m_tels, m_phones);
}

bool TfrmSendSms::ImportNumberFile(const QString &filter)
{
    TPubFileDialog &dialog = SharedOpenDialog();
    dialog.Filter = filter;
    dialog.FilterIndex = 1;
    if (!dialog.Execute())
        return false;
    WaitCursor wait;
    DisabledWhile disabled(ui->btnInsertTelsAndPhones);
    m_tels.clear();
    m_phones.clear();
    const NumberImportResult result = ::ImportNumberFile(SharedDatabase(), dialog.FileName);
    if (!result.ok) {
        // The lists stay empty; the reason names the file.
        Warn(QStringLiteral("导入失败：") + result.error);
        return false;
    }
    m_tels.assign(result.mobiles, true);
    m_phones.assign(result.phones, true);
    Inform(NumberImportReport(result));
    return true;
}

void TfrmSendSms::mniExcelInsertClick()
{
    NumberImportResult numbers;
    if (!sheetNumbersImport() || !sheetNumbersImport()(this, &numbers))
        return;
    // A list the worksheet gave no numbers for keeps its entries; then every
    // entry of both lists is ticked.
    if (!numbers.mobiles.isEmpty())
        m_tels.assign(numbers.mobiles, true);
    if (!numbers.phones.isEmpty())
        m_phones.assign(numbers.phones, true);
    m_tels.tickAll();
    m_phones.tickAll();
}

void TfrmSendSms::btnSendSmsClick()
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
    const SendResult result =
        sender.send(m_tels.list(), m_phones.list(), options, SessionLimits(), words, SessionGoOnline([this] {
                        showAccountLimits();
                        mmoSmsContentChange();
                    }));
    m_sender = nullptr;
    run.reset();
    setEnabled(true);
    m_sending = false;

    if (result.ran() && !result.filingFailed && result.reached > 0)
        m_sentText = options.text;
    if (ShowSendOutcome(result, result.summary(), m_tels, m_phones))
        accept();
}

bool TfrmSendSms::hasUnsentWork() const
{
    return HoldsUnsentWork(m_tels, m_phones, ui->mmoSmsContent->toPlainText(), m_sentText);
}

void TfrmSendSms::reject()
{
    const QString unsent = hasUnsentWork()
                               ? QStringLiteral("号码或短信内容还没有发送，关闭窗口后不再保留。是否关闭短信发送窗口？")
                               : QString();
    if (SendWindowMayClose(m_sender, unsent))
        TfrmBase::reject();
}

void TfrmSendSms::btnSmsPreviewClick()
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
        auto *preview = new TfrmSmsPreview(this);
        preview->fill(m_tels.list(), PreviewPages(options, Session::MobilePageChars),
                      options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString());
        confirmed = ShowSmsPreview(preview);
    }
    if (confirmed)
        btnSendSmsClick();
}

bool ShowSendSms(const QString &mobiles, const QString &phones, const QString &content, QWidget *parent)
{
    if (!parent)
        parent = FrmMain();
    auto *window = new TfrmSendSms(parent);
    window->InitialTels = mobiles;
    window->InitialPhones = phones;
    window->InitialContent = content;
    // Modal to its opener only: the shared progress dialog, a window of its
    // own, must take its "取消" while a send runs.
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return window->exec() == QDialog::Accepted;
}

void SetContactPicker(ContactPicker picker)
{
    contactPicker() = std::move(picker);
}
