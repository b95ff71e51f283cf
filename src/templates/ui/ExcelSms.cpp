#include "templates/ui/ExcelSms.h"

#include "ui_ExcelSms.h"

#include "sending/ForbiddenWords.h"
#include "sending/OptOut.h"
#include "sending/SmsSender.h"
#include "sending/ui/SendWindowParts.h"
#include "sending/ui/SendingUi.h"
#include "sending/ui/SmsPreview.h"
#include "templates/ui/ExcelInsert.h"

#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "platform/Clock.h"

#include <QHeaderView>

#include <optional>

namespace {

enum Column { ColCount, ColNumber, ColText, ColTime };

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TfrmExcelSms::TfrmExcelSms(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmExcelSms>())
{
    ui->setupUi(this);
    removeBorderIcons();
    QTableWidget *list = ui->lvExcelSms;
    list->setColumnWidth(ColCount, 50);
    list->setColumnWidth(ColNumber, 120);
    list->setColumnWidth(ColTime, 150);
    list->horizontalHeader()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    connect(ui->btnInsertExcelSms, &QPushButton::clicked, this, &TfrmExcelSms::btnInsertExcelSmsClick);
    connect(ui->btnSendExcelSms, &QPushButton::clicked, this, &TfrmExcelSms::btnSendExcelSmsClick);
    connect(ui->btnSaveToDraftBox, &QPushButton::clicked, this, &TfrmExcelSms::btnSaveToDraftBoxClick);
    connect(ui->btnSmsPreview, &QPushButton::clicked, this, &TfrmExcelSms::btnSmsPreviewClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmExcelSms::reject);
    connect(list, &QTableWidget::currentCellChanged, this, [this](int row) { lvExcelSmsClick(row); });
    showRowCount();
}

TfrmExcelSms::~TfrmExcelSms() = default;

void TfrmExcelSms::showRowCount()
{
    ui->lblDisplay->setText(
        QStringLiteral("Excel短信最多为%1条，当前导入%2条！").arg(kSheetSmsMaxRows).arg(m_rows.rows.size()));
}

void TfrmExcelSms::setRows(const SheetSmsRows &rows)
{
    m_rows = rows;
    QTableWidget *list = ui->lvExcelSms;
    list->setRowCount(0);
    list->setRowCount(int(m_rows.rows.size()));
    for (int row = 0; row < list->rowCount(); ++row) {
        const SheetSmsRow &message = m_rows.rows[size_t(row)];
        list->setItem(row, ColCount, cell(QStringLiteral("1")));
        list->setItem(row, ColNumber, cell(message.number));
        list->setItem(row, ColText, cell(message.text));
        list->setItem(row, ColTime, cell(message.timeText));
    }
    ui->mmoSmsCon->clear();
    ui->lblSendDisplay->clear();
    showRowCount();
}

void TfrmExcelSms::btnInsertExcelSmsClick()
{
    SheetSmsRows rows;
    if (ShowExcelInsertRows(this, &rows))
        setRows(rows);
}

void TfrmExcelSms::lvExcelSmsClick(int row)
{
    if (row < 0 || row >= int(m_rows.rows.size()))
        return;
    if (ui->lvExcelSms->currentRow() != row)
        ui->lvExcelSms->selectRow(row);
    ui->mmoSmsCon->setPlainText(m_rows.rows[size_t(row)].text.trimmed());
}

void TfrmExcelSms::btnSendExcelSmsClick()
{
    if (m_rows.rows.empty() || m_sender)
        return;
    WaitCursor wait;
    DisabledWhile disabled(ui->btnSendExcelSms);
    const ForbiddenWords words = ForbiddenWords::load(ForbiddenWords::defaultFile());
    SmsSender sender(SharedDatabase(), SharedGateway());
    SheetSendResult result;
    {
        WindowSend run(sender);
        // Nothing of the window changes while the send runs; the progress
        // dialog stays usable.
        setEnabled(false);
        m_sender = &sender;
        result = SendSheetRows(sender, SharedDatabase(), m_rows.rows, words, SessionLimits(), SessionGoOnline(),
                               Clock::system().now(), OptOutHint());
        m_sender = nullptr;
        setEnabled(true);
    }
    result.emptyNumbers = m_rows.emptyNumbers;
    if (result.forbidden > 0 && result.ran())
        ui->lblSendDisplay->setText(QStringLiteral("内容有非法字符【") + result.forbiddenWord +
                                    QStringLiteral("】,已保存到失败箱！"));
    const SendResult &sent = result.send;
    if (!result.ran()) {
        if (!sent.refusal.message.isEmpty())
            ShowKind(sent.refusal.message, sent.refusal.kind);
        return;
    }
    if (sent.filingFailed) {
        ReportError(QStringLiteral("短信无法存入发信箱（") + sent.writeError +
                    QStringLiteral("），没有发送任何短信，请稍后再试。"));
        return;
    }
    Inform(result.summary());
    if (!sent.writeError.isEmpty())
        ReportError(RecordFailureText(sent.writeError, sent.keptPending));
    // A cancelled send keeps the rows: what went out is in the boxes.
    if (!sent.cancelled)
        accept();
}

void TfrmExcelSms::btnSaveToDraftBoxClick()
{
    if (m_rows.rows.empty())
        return;
    WaitCursor wait;
    SheetDraftsResult saved;
    {
        DisabledWhile disabled(ui->btnSaveToDraftBox);
        TProgressDialog &progress = SharedProgress();
        progress.setLabel(QStringLiteral("正在保存短信到草稿箱..."));
        progress.setRange(0, int(m_rows.rows.size()));
        progress.setPosition(0);
        progress.Show();
        const int total = int(m_rows.rows.size());
        saved = SaveSheetDrafts(SharedDatabase(), m_rows.rows, [&progress, total](double fraction) {
            progress.setPosition(int(fraction * total));
            return !progress.isCancelled();
        });
        progress.Close();
    }
    if (saved.cancelled) {
        Inform(QStringLiteral("保存已取消，草稿箱没有改变。"));
        return;
    }
    if (saved.busy) {
        Warn(saved.error);
        return;
    }
    if (saved.saved == 0) {
        ReportError(QStringLiteral("短信无法保存到草稿箱：") + saved.error);
        return;
    }
    QString text = QStringLiteral("已保存 %1 条短信到草稿箱。").arg(saved.saved);
    if (saved.failed > 0)
        text += QStringLiteral("另有 %1 条没有保存：").arg(saved.failed) + saved.error;
    Inform(text);
    accept();
}

void TfrmExcelSms::btnSmsPreviewClick()
{
    if (m_rows.rows.empty())
        return;
    bool confirmed = false;
    {
        WaitCursor wait;
        DisabledWhile disabled(ui->btnSmsPreview);
        const int pageChars = SessionLimits().mobilePageChars;
        const QString hint = OptOutHint();
        QList<TfrmSmsPreview::CopyPage> pages;
        const size_t shown = std::min<size_t>(m_rows.rows.size(), TfrmSmsPreview::kPreviewNumbers);
        for (size_t i = 0; i < shown; ++i) {
            const SheetSmsRow &row = m_rows.rows[i];
            for (const QString &page : SheetPreviewPages(row.number, WithOptOutHint(row.text, hint), pageChars))
                pages.append({row.number, page, row.timeText});
        }
        auto *window = new TfrmSmsPreview(this);
        window->fillCopies(pages, QString());
        if (m_rows.rows.size() > shown)
            window->setNote(QStringLiteral("只显示前 %1 行，共 %2 行。").arg(shown).arg(m_rows.rows.size()));
        confirmed = ShowSmsPreview(window);
    }
    if (confirmed)
        btnSendExcelSmsClick();
}

void TfrmExcelSms::reject()
{
    if (SendWindowMayClose(m_sender, QString()))
        TfrmBase::reject();
}

bool ShowExcelSms(QWidget *parent)
{
    if (!parent)
        parent = FrmMain();
    auto *window = new TfrmExcelSms(parent); // frees itself once closed
    // Modal to its opener only: the shared progress dialog must take its
    // "取消" while a send runs.
    window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return window->exec() == QDialog::Accepted;
}
