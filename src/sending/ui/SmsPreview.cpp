#include "sending/ui/SmsPreview.h"

#include "ui_SmsPreview.h"

#include "sending/RecipientList.h"

#include "platform/TextCodec.h"

#include "sending/SendPlan.h"

#include <QColor>
#include <QHeaderView>

namespace {

constexpr int kLostCharactersRole = Qt::UserRole + 1;

// A page with characters GBK cannot carry is shown as it arrives (with "?")
// in red, and its tip names what is lost.
void markLostCharacters(QTreeWidgetItem *item, const QString &page)
{
    const QStringList lost = TextCodec::charactersGbkLacks(page);
    if (lost.isEmpty())
        return;
    item->setForeground(2, QColor(Qt::red));
    item->setToolTip(2, LossyTextRefusal(lost));
    item->setData(2, kLostCharactersRole, lost);
}

} // namespace

TfrmSmsPreview::TfrmSmsPreview(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSmsPreview>())
{
    ui->setupUi(this);
    removeBorderIcons();
    ui->lvSms->header()->setStretchLastSection(false);
    ui->lvSms->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(ui->lvSms, &QTreeWidget::currentItemChanged, this, &TfrmSmsPreview::lvSmsClick);
    connect(ui->btnSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSmsPreview::~TfrmSmsPreview() = default;

void TfrmSmsPreview::fill(const RecipientList &mobiles, const QStringList &pages, const QString &sendTime)
{
    QList<QTreeWidgetItem *> items;
    const int count = std::min(mobiles.size(), kPreviewNumbers);
    for (int row = 0; row < count; ++row)
        for (const QString &page : pages)
            items.append(item(mobiles.number(row), page, sendTime));
    showItems(items);
}

void TfrmSmsPreview::fillCopies(const QList<CopyPage> &pages, const QString &sendTime)
{
    QList<QTreeWidgetItem *> items;
    for (const CopyPage &page : pages)
        items.append(item(page.number, page.page, page.sendTime.isEmpty() ? sendTime : page.sendTime));
    showItems(items);
}

QTreeWidgetItem *TfrmSmsPreview::item(const QString &number, const QString &page, const QString &sendTime) const
{
    const QString sent = TextCodec::fromGbk(TextCodec::toGbk(page));
    auto *item = new QTreeWidgetItem(QStringList{QStringLiteral("1"), number, sent, sendTime});
    item->setData(2, Qt::UserRole, sent);
    markLostCharacters(item, page);
    return item;
}

void TfrmSmsPreview::showItems(const QList<QTreeWidgetItem *> &items)
{
    ui->lvSms->clear();
    ui->lvSms->addTopLevelItems(items);
    for (int column : {0, 1, 3})
        ui->lvSms->resizeColumnToContents(column);
}

void TfrmSmsPreview::setNote(const QString &text)
{
    ui->lblNote->setText(text);
    ui->lblNote->setVisible(!text.isEmpty());
}

QString TfrmSmsPreview::note() const
{
    return ui->lblNote->text();
}

int TfrmSmsPreview::rowCount() const
{
    return ui->lvSms->topLevelItemCount();
}

QStringList TfrmSmsPreview::lostCharacters(int row) const
{
    const QTreeWidgetItem *item = ui->lvSms->topLevelItem(row);
    return item ? item->data(2, kLostCharactersRole).toStringList() : QStringList();
}

QString TfrmSmsPreview::pageText(int row) const
{
    const QTreeWidgetItem *item = ui->lvSms->topLevelItem(row);
    return item ? item->data(2, Qt::UserRole).toString() : QString();
}

void TfrmSmsPreview::lvSmsClick()
{
    if (const QTreeWidgetItem *item = ui->lvSms->currentItem())
        ui->mmoSmsCon->setPlainText(item->data(2, Qt::UserRole).toString());
}

bool ShowSmsPreview(TfrmSmsPreview *preview)
{
    return preview->exec() == QDialog::Accepted;
}
