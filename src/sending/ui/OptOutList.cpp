#include "sending/ui/OptOutList.h"

#include "ui_OptOutList.h"

#include "app/ui/GuardedCommand.h"
#include "app/ui/MYNDM.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "sending/ui/SendingUi.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

QString now()
{
    return Clock::system().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const QString kTextFiles = QStringLiteral("文本文件(*.txt)|*.txt|所有文件|*.*");

} // namespace

TfrmOptOutList::TfrmOptOutList(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmOptOutList>())
{
    ui->setupUi(this);
    ui->lvOptOut->setColumnWidth(0, 120);
    ui->lvOptOut->setColumnWidth(1, 150);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmOptOutList::btnAddClick);
    connect(ui->btnRemove, &QPushButton::clicked, this, &TfrmOptOutList::btnRemoveClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmOptOutList::btnImportClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmOptOutList::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

TfrmOptOutList::~TfrmOptOutList() = default;

void TfrmOptOutList::reload()
{
    GuardedCommand([this] { m_entries = OptOutEntries(SharedDatabase()); });
    QTableWidget *list = ui->lvOptOut;
    list->setRowCount(int(m_entries.size()));
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const OptOutEntry &entry = m_entries.at(size_t(row));
        const QString cells[] = {entry.number, entry.time, entry.message};
        for (int column = 0; column < 3; ++column)
            list->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    ui->lblCount->setText(QStringLiteral("共%1个号码").arg(m_entries.size()));
}

void TfrmOptOutList::selectRows(const QList<int> &rows)
{
    ui->lvOptOut->clearSelection();
    for (int row : rows)
        ui->lvOptOut->selectionModel()->select(ui->lvOptOut->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TfrmOptOutList::btnAddClick()
{
    QString number;
    if (!DMMYN->InputDialog().Execute(QStringLiteral("退订名单"), QStringLiteral("请输入要加入退订名单的号码："),
                                      number) ||
        number.trimmed().isEmpty())
        return;
    GuardedCommand([&] {
        OptOutRefusal refusal = OptOutRefusal::None;
        if (!AddOptOut(SharedDatabase(), number, now(), &refusal))
            Warn(OptOutRefusalMessage(number, refusal));
    });
    reload();
}

void TfrmOptOutList::btnRemoveClick()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->lvOptOut->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()) {
        Inform(QStringLiteral("请先选择要移出名单的号码！"));
        return;
    }
    if (!Confirm(QStringLiteral("是否确定将选中的 %1 个号码移出退订名单？移出后它们会再收到短信。").arg(rows.size())))
        return;
    GuardedCommand([&] {
        Transaction transaction(SharedDatabase());
        for (int row : rows)
            RemoveOptOut(SharedDatabase(), m_entries.at(size_t(row)).number);
        transaction.commit();
    });
    reload();
}

void TfrmOptOutList::btnImportClick()
{
    TPubFileDialog &dialog = SharedOpenDialog();
    dialog.Filter = kTextFiles;
    dialog.FilterIndex = 1;
    if (!dialog.Execute())
        return;
    GuardedCommand([&] {
        const OptOutImportResult result = ImportOptOutFile(SharedDatabase(), dialog.FileName, now());
        if (!result.ok) {
            ReportError(QStringLiteral("无法读取文件：") + result.error);
            return;
        }
        Inform(QStringLiteral("导入完成：加入名单 %1 个号码，已在名单中 %2 个，不是号码的行 %3 行。")
                   .arg(result.added)
                   .arg(result.listed)
                   .arg(result.notNumbers));
    });
    reload();
}

void TfrmOptOutList::btnExportClick()
{
    TPubFileDialog &dialog = SharedSaveDialog();
    dialog.Filter = kTextFiles;
    dialog.FilterIndex = 1;
    dialog.DefaultExt = QStringLiteral("txt");
    if (!dialog.Execute())
        return;
    GuardedCommand([&] {
        QString error;
        const int written = ExportOptOutFile(SharedDatabase(), dialog.FileName, &error);
        if (written < 0)
            ReportError(QStringLiteral("导出失败：") + error);
        else
            Inform(QStringLiteral("导出完成，共%1个号码。").arg(written));
    });
}

void ShowOptOutList(QWidget *parent)
{
    auto *window = new TfrmOptOutList(parent);
    window->exec();
}
