#include "contacts/ui/ExcelImport.h"

#include "ui_ExcelImport.h"

#include "app/ui/ColumnFieldChooser.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactPage.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Columns of lvExcel; the last two hold data only.
enum SourceColumn { ColSelect, ColFirst, ColSecond, ColCaption, ColField, ColType };
// Columns of lvGroup.
enum GroupColumn { ColGroupName, ColGroupId };

const QString kNoGroupToImportInto =
    QStringLiteral("通讯录中还没有分组：请先在通讯录页左边的分组树上右击，选择“添加分组”，再导入数据！");

const QString kOpenFilter = QStringLiteral(
    "All File(*.txt;*.csv;*.xls;*.xlsx)|*.txt;*.csv;*.xls;*.xlsx|文本文件(*.txt)|*.txt|CSV(逗号分隔)(*.csv)|*.csv|"
    "Excel97-2003(*.xls)|*.xls|Excel2007(*.xlsx)|*.xlsx");

void inform(const QString &text, int kind = MsgKind::Information)
{
    ShowMsgBox(text, QStringLiteral("提示"), kind, MsgButtons::OK);
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem *checkCell(const QString &text, bool checked)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TfrmExcelImport::TfrmExcelImport(int initialGroupId, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmExcelImport>()), TargetGroupID(initialGroupId)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    QTableWidget *list = ui->lvExcel;
    const int widths[] = {60, 80, 110, 110, 0, 0};
    for (int column = ColSelect; column <= ColType; ++column)
        list->setColumnWidth(column, widths[column]);
    list->setColumnHidden(ColField, true);
    list->setColumnHidden(ColType, true);
    list->horizontalHeader()->setStretchLastSection(false);
    ui->lvGroup->setColumnWidth(ColGroupName, 150);
    ui->lvGroup->setColumnHidden(ColGroupId, true);
    ui->lvGroup->horizontalHeader()->setSectionResizeMode(ColGroupName, QHeaderView::Stretch);
    ui->bsSkinTabControl1->setExpanding(false);
    ui->bsSkinTabControl1->setDocumentMode(true);
    ui->GaugeRate->setRange(0, 100);

    m_chooser = new ColumnFieldChooser(list, {ColSelect, ColCaption, ColField});

    connect(ui->btnOpen, &QPushButton::clicked, this, &TfrmExcelImport::btnOpenClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmExcelImport::btnImportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->bsSkinTabControl1, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            LoadSheetColumns(false);
    });
    // The preview follows the header box, so the names the statement uses
    // are the names the import reads.
    connect(ui->chkIsTitle, &QCheckBox::toggled, this, [this] {
        if (!SourcePath.isEmpty() && !m_filling)
            LoadSheetColumns(true);
    });
    connect(list, &QTableWidget::cellPressed, this, [this](int row, int) { lvExcelMouseDown(row); });
    connect(list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // A tick set or cleared by a click: the row is handled as pressed again.
        if (!m_filling && item->column() == ColSelect)
            lvExcelMouseDown(item->row());
    });
    connect(ui->lvGroup, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == ColGroupName)
            lvGroupMouseUp(item->row());
    });
    FormShow();
}

TfrmExcelImport::~TfrmExcelImport() = default;

void TfrmExcelImport::FormShow()
{
    LoadTargetFields();
    LoadImportGroups();
    IsTextSource = false;
}

void TfrmExcelImport::LoadTargetFields()
{
    QStringList captions, names;
    try {
        for (const FieldDef &field : ImportTargets(DMMYN->ADOConnection())) {
            captions << field.caption;
            names << field.name;
        }
    } catch (const DbError &e) {
        qDebug() << "读自定义字段、标题、类型失败！" << e.message();
    }
    m_chooser->setFields(captions, names);
}

void TfrmExcelImport::LoadImportGroups()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    QTableWidget *list = ui->lvGroup;
    list->setRowCount(0);
    try {
        Statement groups =
            DMMYN->ADOConnection().prepare(QStringLiteral("SELECT ID, GroupName FROM MYN_GroupInfo ORDER BY ID"));
        while (groups.step()) {
            const int id = int(groups.integer(0));
            const int row = list->rowCount();
            list->insertRow(row);
            list->setItem(row, ColGroupName, checkCell(groups.text(1).trimmed(), id == TargetGroupID));
            list->setItem(row, ColGroupId, cell(QString::number(id)));
        }
    } catch (const DbError &e) {
        qDebug() << "打开分组表失败！" << e.message();
    }
    list->resizeRowsToContents();
}

void TfrmExcelImport::btnOpenClick()
{
    TPubFileDialog &dialog = DMMYN->PubOpenDialog();
    dialog.Filter = kOpenFilter;
    dialog.FilterIndex = 1;
    if (!dialog.Execute())
        return;
    openSource(dialog.FileName);
}

void TfrmExcelImport::openSource(const QString &path)
{
    // Workbooks start with a header row and text files without, as the box
    // shows; the reader tells the two apart by the file's name and bytes.
    const ImportPreview preview = PreviewImportSource(path, QString(), std::nullopt);
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        while (ui->bsSkinTabControl1->count() > 0)
            ui->bsSkinTabControl1->removeTab(0);
    }
    if (!preview.ok) {
        ShowMsgBox(preview.error, QStringLiteral("错误"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        IsTextSource = preview.isText;
        SourcePath = path;
        if (!IsTextSource)
            for (const QString &sheet : preview.sheets)
                ui->bsSkinTabControl1->addTab(sheet);
        ui->chkIsTitle->setChecked(preview.header);
        ui->lvExcel->setRowCount(0); // another file: its own columns, nothing mapped
    }
    LoadSheetColumns(false);
    ui->btnImport->setEnabled(true);
}

void TfrmExcelImport::LoadSheetColumns(bool keepMappings)
{
    QTableWidget *list = ui->lvExcel;
    m_chooser->box()->hide();
    const QString sheet =
        IsTextSource ? QString() : ui->bsSkinTabControl1->tabText(ui->bsSkinTabControl1->currentIndex());
    const ImportPreview preview = PreviewImportSource(SourcePath, sheet, ui->chkIsTitle->isChecked());
    // Ticks and mappings stay with their columns when only the header box changed.
    struct Kept {
        bool ticked;
        QString caption, field;
    };
    QList<Kept> kept;
    for (int row = 0; row < list->rowCount(); ++row)
        kept.append({m_chooser->isTicked(row), m_chooser->caption(row), m_chooser->field(row)});
    const QScopedValueRollback<bool> filling(m_filling, true);
    list->setRowCount(0);
    if (!preview.ok) {
        ShowMsgBox(preview.error, QStringLiteral("错误"), MsgKind::Warning, MsgButtons::OK);
        return;
    }
    const bool sameColumns = keepMappings && kept.size() == preview.columns.size();
    for (int row = 0; row < preview.columns.size(); ++row) {
        const ImportSourceColumn &column = preview.columns.at(row);
        const Kept old = sameColumns ? kept.at(row) : Kept{false, QString(), QString()};
        list->insertRow(row);
        list->setItem(row, ColSelect, checkCell(column.positional, old.ticked));
        list->setItem(row, ColFirst, cell(column.name));
        list->setItem(row, ColSecond, cell(column.firstValue));
        list->setItem(row, ColCaption, cell(old.caption));
        list->setItem(row, ColField, cell(old.field));
        list->setItem(row, ColType, cell(QString()));
    }
    list->resizeRowsToContents();
    if (list->rowCount() > 0)
        list->selectRow(0);
}

void TfrmExcelImport::lvExcelMouseDown(int row)
{
    m_chooser->rowPressed(row);
}

void TfrmExcelImport::cbbFieldExit()
{
    m_chooser->leave();
}

void TfrmExcelImport::lvGroupMouseUp(int row)
{
    QTableWidget *list = ui->lvGroup;
    if (row < 0 || row >= list->rowCount())
        return;
    const QScopedValueRollback<bool> filling(m_filling, true);
    if (list->item(row, ColGroupName)->checkState() == Qt::Checked) {
        TargetGroupID = list->item(row, ColGroupId)->text().toInt();
        for (int other = 0; other < list->rowCount(); ++other)
            if (other != row)
                list->item(other, ColGroupName)->setCheckState(Qt::Unchecked);
        return;
    }
    TargetGroupID = kUngroupedGroupId;
    for (int other = 0; other < list->rowCount(); ++other)
        if (list->item(other, ColGroupName)->checkState() == Qt::Checked)
            TargetGroupID = list->item(other, ColGroupId)->text().toInt();
}

ImportRequest TfrmExcelImport::request() const
{
    ImportRequest request;
    request.path = SourcePath;
    request.sheet = IsTextSource ? QString() : ui->bsSkinTabControl1->tabText(ui->bsSkinTabControl1->currentIndex());
    request.header = ui->chkIsTitle->isChecked();
    request.groupId = TargetGroupID;
    request.skipKnownNumbers = ui->chkSkipKnown->isChecked();
    const QTableWidget *list = ui->lvExcel;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (!m_chooser->isTicked(row))
            continue;
        // The name the preview reported; a column without one by its position.
        QString source = list->item(row, ColFirst)->text().trimmed();
        if (source.isEmpty())
            source = list->item(row, ColSelect)->text();
        request.mappings.append({source, m_chooser->field(row)});
    }
    return request;
}

bool TfrmExcelImport::checkBeforeImport()
{
    if (TargetGroupID == kUngroupedGroupId) {
        // A new book has no group to tick yet: say where one is made.
        inform(ui->lvGroup->rowCount() == 0 ? kNoGroupToImportInto : ImportRefusalMessage(ImportRefusal::NoGroup));
        return false;
    }
    ImportRefusal refusal = ImportRefusal::None;
    if (ui->lvExcel->rowCount() == 0)
        refusal = ImportRefusal::NoSource;
    else if (m_chooser->presses() == 0)
        refusal = ImportRefusal::NothingMapped;
    if (refusal == ImportRefusal::None)
        return true;
    inform(ImportRefusalMessage(refusal));
    inform(QStringLiteral("请选择导入数据！"));
    return false;
}

void TfrmExcelImport::btnImportClick()
{
    if (m_chooser->box()->isVisible())
        cbbFieldExit();
    if (!checkBeforeImport())
        return;
    ui->GaugeRate->setValue(0);
    runImport();
}

void TfrmExcelImport::reject()
{
    // The window stays while rows stream in: "取消" of the progress window ends the import.
    if (!m_importing)
        QDialog::reject();
}

void TfrmExcelImport::runImport()
{
    ImportResult result;
    {
        // The window's messages are pumped while the rows stream in; nothing
        // in it may change the import meanwhile.
        ExchangeBusy busy({ui->btnOpen, ui->btnImport, ui->btnExit, ui->bsSkinTabControl1, ui->lvExcel, ui->lvGroup,
                           ui->chkIsTitle, ui->chkSkipKnown, ui->chkContinue});
        m_importing = true;
        TProgressDialog &progress = DMMYN->ProgressDialog();
        progress.setLabel(QStringLiteral("正在导入数据..."));
        progress.setRange(0, 100);
        progress.setPosition(0);
        progress.Show();
        result = RunContactImport(DMMYN->ADOConnection(), request(), [this, &progress](double fraction, qint64) {
            const int position = int(fraction * 100);
            ui->GaugeRate->setValue(position);
            progress.setPosition(position);
            return !progress.isCancelled();
        });
        progress.Close();
        m_importing = false;
    }
    switch (result.outcome) {
    case ImportOutcome::Refused:
        inform(ImportRefusalMessage(result.refusal),
               result.refusal == ImportRefusal::UnmappedColumn ? MsgKind::Warning : MsgKind::Information);
        if (result.refusal != ImportRefusal::NoGroup)
            inform(QStringLiteral("请选择导入数据！"));
        return;
    case ImportOutcome::Failed:
        ui->GaugeRate->setValue(0);
        inform(QStringLiteral("Excel数据导入失败！  ") + result.error);
        return;
    case ImportOutcome::Cancelled:
        ui->GaugeRate->setValue(0);
        inform(QStringLiteral("导入已取消，通讯录没有改变。"));
        return;
    case ImportOutcome::Done:
        break;
    }
    ui->GaugeRate->setValue(100);
    inform(QStringLiteral("Excel数据导入完成！\n\n") + result.report.text());
    ResetMapping();
    if (!ui->chkContinue->isChecked())
        accept();
}

void TfrmExcelImport::ResetMapping()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_chooser->clear();
}

bool ShowExcelImport(int initialGroupId, QWidget *parent)
{
    auto *window = new TfrmExcelImport(initialGroupId, parent);
    return window->exec() == QDialog::Accepted;
}

void ConnectImportCommands(TFrmMain &window, ContactPage &page)
{
    auto importInto = [&window, &page](int groupId) {
        if (ShowExcelImport(groupId, &window))
            page.tvGroupClick();
    };
    window.enableCommand(QStringLiteral("N22"), &page, [importInto] { importInto(kUngroupedGroupId); });
    window.enableCommand(QStringLiteral("mniInsertClientInfo"), &page, [importInto, &page] {
        int groupId = kUngroupedGroupId;
        page.selectedGroup(&groupId);
        importInto(groupId);
    });
}
