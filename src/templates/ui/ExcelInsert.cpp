#include "templates/ui/ExcelInsert.h"

#include "ui_ExcelInsert.h"

#include "app/ui/ColumnFieldChooser.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ContactImport.h"
#include "platform/db/Database.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Columns of lvExcel; the last one holds the mapped field's index only.
enum Column { ColSelect, ColFirst, ColSecond, ColCaption, ColField };
// The message fields by index; the number mode offers the first only.
enum Field { FieldNumber, FieldText, FieldTime, FieldCount };
const char *const kFieldCaptions[] = {"手机号", "短信内容", "发送时间"};

const QString kOpenFilter = QStringLiteral("Excel97-2003(*.xls)|*.xls|Excel2007(*.xlsx)|*.xlsx");

void inform(const QString &text, int kind = MsgKind::Information)
{
    ShowMsgBox(text, QStringLiteral("提示"), kind, MsgButtons::OK);
}

QTableWidgetItem *cell(const QString &text, bool checkable = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (checkable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (checkable)
        item->setCheckState(Qt::Unchecked);
    return item;
}

} // namespace

TfrmExcelInsert::TfrmExcelInsert(Mode mode, QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmExcelInsert>()), m_mode(mode)
{
    ui->setupUi(this);
    removeBorderIcons();
    QTableWidget *list = ui->lvExcel;
    const int widths[] = {60, 120, 150, 120, 0};
    for (int column = ColSelect; column <= ColField; ++column)
        list->setColumnWidth(column, widths[column]);
    list->setColumnHidden(ColField, true);
    ui->bsSkinTabControl1->setExpanding(false);
    ui->bsSkinTabControl1->setDocumentMode(true);
    ui->GaugeRate->setRange(0, 100);

    m_chooser = new ColumnFieldChooser(list, {ColSelect, ColCaption, ColField});
    QStringList captions, values;
    for (int field = 0; field < (mode == MessageRows ? int(FieldCount) : 1); ++field) {
        captions.append(QString::fromUtf8(kFieldCaptions[field]));
        values.append(QString::number(field));
    }
    m_chooser->setFields(captions, values);

    connect(ui->btnOpen, &QPushButton::clicked, this, &TfrmExcelInsert::btnOpenClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmExcelInsert::btnImportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->bsSkinTabControl1, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            ListSheetColumns();
    });
    // The names shown are the names the load reads.
    connect(ui->chkIsTitle, &QCheckBox::toggled, this, [this] {
        if (!m_path.isEmpty() && !m_filling)
            ListSheetColumns();
    });
    connect(list, &QTableWidget::cellPressed, this, [this](int row, int) { lvExcelMouseDown(row); });
    connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == ColSelect)
            lvExcelMouseDown(item->row());
    });
}

TfrmExcelInsert::~TfrmExcelInsert() = default;

void TfrmExcelInsert::btnOpenClick()
{
    TPubFileDialog &dialog = DMMYN->PubOpenDialog();
    dialog.Filter = kOpenFilter;
    dialog.FilterIndex = 1;
    if (!dialog.Execute())
        return;
    openWorkbook(dialog.FileName);
}

void TfrmExcelInsert::openWorkbook(const QString &path)
{
    const ImportPreview preview = PreviewImportSource(path, QString(), ui->chkIsTitle->isChecked());
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        while (ui->bsSkinTabControl1->count() > 0)
            ui->bsSkinTabControl1->removeTab(0);
        ui->lvExcel->setRowCount(0);
    }
    if (!preview.ok || preview.isText) {
        m_path.clear();
        ui->btnImport->setEnabled(false);
        ShowMsgBox(preview.ok ? QStringLiteral("请打开Excel文件（*.xls 或 *.xlsx）。") : preview.error,
                   QStringLiteral("错误"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    m_path = path;
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        for (const QString &sheet : preview.sheets)
            ui->bsSkinTabControl1->addTab(sheet);
    }
    ListSheetColumns();
    ui->btnImport->setEnabled(true);
}

QString TfrmExcelInsert::currentSheet() const
{
    return ui->bsSkinTabControl1->tabText(ui->bsSkinTabControl1->currentIndex());
}

void TfrmExcelInsert::ListSheetColumns()
{
    QTableWidget *list = ui->lvExcel;
    m_chooser->box()->hide();
    const QScopedValueRollback<bool> filling(m_filling, true);
    list->setRowCount(0);
    const QString sheet = currentSheet();
    if (sheet.isEmpty())
        return;
    const ImportPreview preview = PreviewImportSource(m_path, sheet, ui->chkIsTitle->isChecked());
    if (!preview.ok) {
        ShowMsgBox(preview.error, QStringLiteral("错误"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    for (int row = 0; row < preview.columns.size(); ++row) {
        const ImportSourceColumn &column = preview.columns.at(row);
        list->insertRow(row);
        list->setItem(row, ColSelect, cell(column.positional, true));
        list->setItem(row, ColFirst, cell(column.name));
        list->setItem(row, ColSecond, cell(column.firstValue));
        list->setItem(row, ColCaption, cell(QString()));
        list->setItem(row, ColField, cell(QString()));
    }
    list->resizeRowsToContents();
    if (list->rowCount() > 0)
        list->selectRow(0);
}

void TfrmExcelInsert::lvExcelMouseDown(int row)
{
    m_chooser->rowPressed(row);
}

void TfrmExcelInsert::cbbFieldExit()
{
    m_chooser->leave();
}

bool TfrmExcelInsert::BuildSelectList(QStringList *columns)
{
    const QTableWidget *list = ui->lvExcel;
    if (list->rowCount() == 0) {
        inform(QStringLiteral("请选择Excel表！"));
        return false;
    }
    if (m_chooser->presses() == 0) {
        inform(QStringLiteral("请选择Excel所对应的系统内名称！"));
        return false;
    }
    *columns = QStringList(FieldCount);
    for (int row = 0; row < list->rowCount(); ++row) {
        if (!m_chooser->isTicked(row))
            continue;
        bool mapped = false;
        const int field = m_chooser->field(row).toInt(&mapped);
        if (!mapped || field < 0 || field >= FieldCount) {
            inform(QStringLiteral("请正确选择对应数据库字段！"), MsgKind::Warning);
            return false;
        }
        (*columns)[field] = list->item(row, ColFirst)->text();
    }
    // Without these the rows cannot be messages (the number would be read
    // from another column).
    if (columns->at(FieldNumber).isEmpty() || (m_mode == MessageRows && columns->at(FieldText).isEmpty())) {
        inform(m_mode == MessageRows ? QStringLiteral("请为“手机号”和“短信内容”各选择一列！")
                                     : QStringLiteral("请为“手机号”选择一列！"));
        return false;
    }
    return true;
}

bool TfrmExcelInsert::loadRows(const QStringList &columns, QString *error)
{
    SheetSmsSource source;
    source.path = m_path;
    source.sheet = currentSheet();
    source.header = ui->chkIsTitle->isChecked();
    source.numberColumn = columns.at(FieldNumber);
    source.textColumn = columns.at(FieldText);
    source.timeColumn = columns.at(FieldTime);
    return ReadSheetSmsRows(source, kSheetSmsMaxRows, m_rows, error, [this](double fraction) {
        ui->GaugeRate->setValue(int(fraction * 100));
        QCoreApplication::processEvents();
        return true;
    });
}

bool TfrmExcelInsert::loadNumbers(const QStringList &columns, QString *error)
{
    // A long column: the shared progress dialog, whose 取消 stops the import.
    TProgressDialog &progress = DMMYN->ProgressDialog();
    progress.setLabel(QStringLiteral("正在导入号码..."));
    progress.setRange(0, 100);
    progress.setPosition(0);
    progress.Show();
    m_numbers = ImportSheetNumbers(DMMYN->ADOConnection(), m_path, currentSheet(), ui->chkIsTitle->isChecked(),
                                   columns.at(FieldNumber), [this, &progress](double fraction) {
                                       ui->GaugeRate->setValue(int(fraction * 100));
                                       progress.setPosition(int(fraction * 100));
                                       return !progress.isCancelled();
                                   });
    progress.Close();
    *error = m_numbers.error;
    return m_numbers.ok;
}

void TfrmExcelInsert::btnImportClick()
{
    if (m_chooser->box()->isVisible())
        cbbFieldExit();
    QStringList columns;
    if (!BuildSelectList(&columns)) {
        inform(QStringLiteral("请选择导入数据！"));
        return;
    }
    QString error;
    bool loaded = false;
    {
        ExchangeBusy busy({ui->btnOpen, ui->btnImport});
        WaitCursor wait;
        ui->GaugeRate->setValue(0);
        loaded = m_mode == MessageRows ? loadRows(columns, &error) : loadNumbers(columns, &error);
        ui->GaugeRate->setValue(0);
    }
    if (m_mode == Numbers && m_numbers.cancelled) {
        inform(QStringLiteral("导入已取消，号码列表没有改变。"));
        return;
    }
    if (!loaded) {
        qDebug() << "Excel数据导入失败" << error;
        inform(QStringLiteral("Excel数据导入失败！  ") + error);
        return;
    }
    QString done = QStringLiteral("Excel数据导入完成！");
    if (m_mode == Numbers) {
        if (m_numbers.mobiles.isEmpty() && m_numbers.phones.isEmpty()) {
            inform(QStringLiteral("请导入正确的手机号！"), MsgKind::Warning);
            return;
        }
        done += QStringLiteral("\n\n") + NumberImportReport(m_numbers);
    } else if (m_rows.emptyNumbers > 0) {
        done += QStringLiteral("\n\n%1 行没有手机号，未导入。").arg(m_rows.emptyNumbers);
    }
    inform(done);
    ResetMapping();
    accept();
}

void TfrmExcelInsert::ResetMapping()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_chooser->forgetPresses();
    m_chooser->clear();
}

namespace {

// The loader lives for one load; what it read is taken before it is freed.
std::unique_ptr<TfrmExcelInsert> NewLoader(TfrmExcelInsert::Mode mode, QWidget *parent)
{
    auto window = std::make_unique<TfrmExcelInsert>(mode, parent);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

} // namespace

bool ShowExcelInsertRows(QWidget *parent, SheetSmsRows *rows)
{
    const auto window = NewLoader(TfrmExcelInsert::MessageRows, parent);
    if (window->exec() != QDialog::Accepted)
        return false;
    *rows = window->rows();
    return true;
}

bool ShowExcelInsertNumbers(QWidget *parent, NumberImportResult *numbers)
{
    const auto window = NewLoader(TfrmExcelInsert::Numbers, parent);
    if (window->exec() != QDialog::Accepted)
        return false;
    *numbers = window->numbers();
    return true;
}
