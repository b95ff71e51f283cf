#include "sending/ui/SmsRecordView.h"

#include "ui_SmsRecordView.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"
#include "sending/ui/SendingUi.h"

#include <QDebug>
#include <QHeaderView>

TfrmSmsRecordView::TfrmSmsRecordView(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSmsRecordView>()), m_model(new WindowedTableModel(this))
{
    ui->setupUi(this);
    removeBorderIcons();
    m_model->setColumns({{QStringLiteral("ArticleCount"), QStringLiteral("条数"), 0, {}},
                         {QStringLiteral("MobilePhone"), QStringLiteral("手机号"), 0, {}},
                         {QStringLiteral("SmsContent"), QStringLiteral("短信内容"), 260, {}},
                         {QStringLiteral("SendTime"), QStringLiteral("发送时间"), 0, {}}});
    ui->bsSkinDBGrid1->setModel(m_model);
    KeepColumnWidths(ui->bsSkinDBGrid1, m_model); // also while a number filters the list
    ArrangeMessageColumns(ui->bsSkinDBGrid1, m_model);
    ui->bsSkinDBGrid1->verticalHeader()->hide();
    ui->bsSkinDBGrid1->setWordWrap(false);
    connect(ui->bsSkinDBGrid1, &QTableView::clicked, this, &TfrmSmsRecordView::bsSkinDBGrid1CellClick);
    connect(ui->btnSelect, &QPushButton::clicked, this, &TfrmSmsRecordView::btnSelectClick);
    connect(ui->edtMobilePhone, &QLineEdit::returnPressed, this, &TfrmSmsRecordView::btnSelectClick);
    // The window has no caption buttons; besides Esc, this is the way out.
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSmsRecordView::~TfrmSmsRecordView() = default;

void TfrmSmsRecordView::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmSmsRecordView::FormShow()
{
    if (Sign.isEmpty()) {
        showCount();
        return;
    }
    showRecipients(QString());
    ui->bsSkinDBGrid1->resizeColumnToContents(0);
    ui->bsSkinDBGrid1->resizeColumnToContents(1);
    showCount();
}

void TfrmSmsRecordView::showRecipients(const QString &number)
{
    QString sql = QStringLiteral("SELECT ID, 1 AS ArticleCount, MobilePhone, ? AS SmsContent, ? AS SendTime "
                                 "FROM MYN_ViceTableRecord WHERE ViceTableSign=?");
    QVariantList values{SmsText, SendTimeText, Sign};
    if (!number.isEmpty()) {
        sql += QStringLiteral(" AND MobilePhone=?");
        values << number;
    }
    try {
        m_model->setQuery(SharedDatabase(), sql + QStringLiteral(" ORDER BY ID"), values);
    } catch (const DbError &e) {
        ReportError(e.message());
    }
}

void TfrmSmsRecordView::showCount()
{
    ui->lblDisplay->setText(QStringLiteral("短信条数：") + QString::number(m_model->rowCount()));
}

void TfrmSmsRecordView::bsSkinDBGrid1CellClick()
{
    const QModelIndex current = ui->bsSkinDBGrid1->currentIndex();
    if (!current.isValid())
        return;
    const QVariant text = m_model->value(current.row(), QStringLiteral("SmsContent"));
    if (!text.isNull())
        ui->mmoSmsCon->setPlainText(text.toString().trimmed());
}

void TfrmSmsRecordView::btnSelectClick()
{
    showRecipients(ui->edtMobilePhone->text().trimmed());
}

bool ShowSmsRecordView(const QString &sign, const QString &text, const QString &sendTime, QWidget *parent)
{
    auto *viewer = new TfrmSmsRecordView(parent);
    viewer->Sign = sign;
    viewer->SmsText = text;
    viewer->SendTimeText = sendTime;
    return viewer->exec() == QDialog::Accepted;
}
