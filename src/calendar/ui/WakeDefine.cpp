#include "calendar/ui/WakeDefine.h"

#include "ui_WakeDefine.h"

#include "app/ui/MYNDM.h"
#include "app/ui/WaitCursor.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QDebug>
#include <QHeaderView>

#include <algorithm>

namespace {

enum Column { ColCaption, ColContent, ColIgnoreYear, ColIgnoreMonth, ColShowSendSms };

const QString kNoDateField =
    QStringLiteral("没有可用的自定义日期字段：请先在“通讯录 → 自定义字段管理”中启用一个日期字段。");

QString yesNo(bool value)
{
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace

TfrmWakeDefine::TfrmWakeDefine(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmWakeDefine>())
{
    ui->setupUi(this);
    removeBorderIcons();
    ui->cbbAFieldName->hide();
    ui->GrdInfo->setColumnWidth(ColCaption, 110);
    ui->GrdInfo->setColumnWidth(ColContent, 180);
    for (int column : {ColIgnoreYear, ColIgnoreMonth})
        ui->GrdInfo->setColumnWidth(column, 70);
    ui->GrdInfo->horizontalHeader()->setHighlightSections(false);

    // The two lists run side by side: a caption and its field name.
    connect(ui->cbbAFieldCaption, &QComboBox::currentIndexChanged, ui->cbbAFieldName, &QComboBox::setCurrentIndex);
    connect(ui->cbbAFieldName, &QComboBox::currentIndexChanged, ui->cbbAFieldCaption, &QComboBox::setCurrentIndex);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmWakeDefine::btnAddClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmWakeDefine::btnDeleteClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

TfrmWakeDefine::~TfrmWakeDefine() = default;

void TfrmWakeDefine::FormShow()
{
    LoadDateFields();
    LoadDefinitions();
}

// The lists fail quietly: the user then simply finds no field to choose.
void TfrmWakeDefine::LoadDateFields()
{
    ui->cbbAFieldCaption->clear();
    ui->cbbAFieldName->clear();
    try {
        for (const FieldDef &field : OfferedDateFields(DMMYN->ADOConnection())) {
            ui->cbbAFieldCaption->addItem(field.caption);
            ui->cbbAFieldName->addItem(field.name);
        }
    } catch (const DbError &e) {
        qDebug() << "reminder date fields:" << e.message();
    }
    if (ui->cbbAFieldCaption->count() == 0)
        ui->cbbAFieldCaption->setToolTip(kNoDateField);
}

void TfrmWakeDefine::LoadDefinitions()
{
    m_definitions.clear();
    try {
        QList<WakeDefinition> unusable;
        m_definitions = LoadWakeDefinitions(DMMYN->ADOConnection(), &unusable);
        // Rows the checks leave out are listed too, so they can be deleted.
        m_definitions += unusable;
        std::sort(m_definitions.begin(), m_definitions.end(),
                  [](const WakeDefinition &a, const WakeDefinition &b) { return a.id < b.id; });
    } catch (const DbError &e) {
        qDebug() << "reminder definitions:" << e.message();
    }
    QTableWidget *grid = ui->GrdInfo;
    grid->setRowCount(int(m_definitions.size()));
    for (int row = 0; row < m_definitions.size(); ++row) {
        const WakeDefinition &definition = m_definitions.at(row);
        const QString cells[] = {definition.caption, definition.content, yesNo(definition.ignoreYear),
                                 yesNo(definition.ignoreMonth), yesNo(definition.showSendSms)};
        for (int column = ColCaption; column <= ColShowSendSms; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]); // a long text is cut off in its cell
            grid->setItem(row, column, item);
        }
    }
    grid->resizeRowsToContents();
    if (!m_definitions.isEmpty())
        grid->selectRow(0);
}

void TfrmWakeDefine::showWarning(const QString &text)
{
    ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
}

void TfrmWakeDefine::btnAddClick()
{
    WakeDefinition definition;
    definition.caption = ui->cbbAFieldCaption->currentText().trimmed();
    definition.fieldName = ui->cbbAFieldName->currentText().trimmed();
    definition.content = ui->mmoRemindContent->toPlainText().trimmed();
    definition.ignoreYear = ui->CRboxIgnoreYear->isChecked();
    definition.ignoreMonth = ui->CRboxIgnoreMonth->isChecked();
    definition.showSendSms = ui->CRboxShowSendSms->isChecked();
    WakeDefineResult result = WakeDefineResult::Done;
    try {
        const WaitCursor wait; // a large book's first reminder on a field indexes its dates
        result = AddWakeDefinition(DMMYN->ADOConnection(), definition);
    } catch (const DbError &e) {
        showWarning(e.message());
        return;
    }
    if (result != WakeDefineResult::Done) {
        // With no field to choose, "choose a field" is no help: say where one is switched on.
        const bool nothingOffered = result == WakeDefineResult::NoField && ui->cbbAFieldCaption->count() == 0;
        showWarning(nothingOffered ? kNoDateField : WakeDefineMessage(result));
        if (result == WakeDefineResult::NoField)
            ui->cbbAFieldCaption->setFocus();
        else if (result == WakeDefineResult::EmptyContent || result == WakeDefineResult::ContentTooLong)
            ui->mmoRemindContent->setFocus();
        return;
    }
    LoadDefinitions();
    // Added: the inputs are cleared for the next reminder (a refusal above
    // keeps them, to be corrected).
    ui->mmoRemindContent->clear();
    for (QCheckBox *flag : {ui->CRboxIgnoreYear, ui->CRboxIgnoreMonth, ui->CRboxShowSendSms})
        flag->setChecked(false);
    ui->cbbAFieldCaption->setFocus();
}

void TfrmWakeDefine::btnDeleteClick()
{
    const int row = ui->GrdInfo->currentRow();
    if (m_definitions.isEmpty() || row < 0 || row >= m_definitions.size())
        return;
    if (ShowMsgBox(QStringLiteral("您确定要删除所选的自定义提醒？"), QStringLiteral("提示"), MsgKind::Confirmation,
                   MsgButtons::OkCancel) == mrCancel)
        return;
    try {
        DeleteWakeDefinition(DMMYN->ADOConnection(), m_definitions.at(row).id);
    } catch (const DbError &e) {
        showWarning(e.message());
    }
    LoadDefinitions();
}

void ShowWakeDefine(QWidget *parent)
{
    auto *dialog = new TfrmWakeDefine(parent);
    dialog->exec();
}
