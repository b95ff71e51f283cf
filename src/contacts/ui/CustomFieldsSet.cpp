#include "contacts/ui/CustomFieldsSet.h"

#include "ui_CustomFieldsSet.h"

#include "app/ui/MYNDM.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Columns of lvCustomFields; the last three hold data only.
enum Column { ColAvailable, ColCaption, ColKind, ColViewRowId, ColFieldId, ColFieldName };

} // namespace

TfrmCustomFieldsSet::TfrmCustomFieldsSet(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmCustomFieldsSet>())
{
    ui->setupUi(this);
    removeBorderIcons();
    QTableWidget *list = ui->lvCustomFields;
    list->setColumnWidth(ColAvailable, 60);
    list->setColumnWidth(ColCaption, 200);
    list->setColumnWidth(ColKind, 100);
    for (int column : {ColViewRowId, ColFieldId, ColFieldName})
        list->setColumnHidden(column, true);
    list->horizontalHeader()->setStretchLastSection(false);

    edtCaption = new QLineEdit(list->viewport());
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    edtCaption->hide();
    edtCaption->installEventFilter(this);

    connect(list, &QTableWidget::cellPressed, this, [this](int row, int) { lvCustomFieldsMouseDown(row); });
    connect(edtCaption, &QLineEdit::returnPressed, this, [this] { ui->lvCustomFields->setFocus(); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmCustomFieldsSet::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfrmCustomFieldsSet::~TfrmCustomFieldsSet() = default;

void TfrmCustomFieldsSet::FormCreate()
{
    try {
        m_loaded = LoadCustomFieldRows(DMMYN->ADOConnection());
    } catch (const DbError &e) {
        qDebug() << "custom fields:" << e.message();
        m_loaded.clear();
    }
    QTableWidget *list = ui->lvCustomFields;
    list->setRowCount(int(m_loaded.size()));
    for (int row = 0; row < m_loaded.size(); ++row) {
        const CustomFieldRow &field = m_loaded.at(row);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(field.display ? Qt::Checked : Qt::Unchecked);
        list->setItem(row, ColAvailable, check);
        const QString cells[] = {field.caption, FieldKindCaption(field.kind), QString::number(field.viewRowId),
                                 QString::number(field.fieldId), field.fieldName};
        for (int column = ColCaption; column <= ColFieldName; ++column) {
            auto *item = new QTableWidgetItem(cells[column - ColCaption]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            list->setItem(row, column, item);
        }
    }
    list->resizeRowsToContents();
}

QList<CustomFieldRow> TfrmCustomFieldsSet::rows() const
{
    QList<CustomFieldRow> result = m_loaded;
    for (int row = 0; row < result.size(); ++row) {
        result[row].display = ui->lvCustomFields->item(row, ColAvailable)->checkState() == Qt::Checked;
        result[row].caption = ui->lvCustomFields->item(row, ColCaption)->text().trimmed();
    }
    return result;
}

void TfrmCustomFieldsSet::lvCustomFieldsMouseDown(int row)
{
    QTableWidget *list = ui->lvCustomFields;
    if (row < 0 || row >= list->rowCount())
        return;
    // A caption being typed for another row is kept first.
    if (edtCaption->isVisible())
        edtCaptionExit();
    list->selectRow(row);
    const QRect cell = list->visualRect(list->model()->index(row, ColCaption));
    edtCaption->setGeometry(list->columnWidth(ColAvailable), cell.top(), list->columnWidth(ColCaption), cell.height());
    const QString caption = list->item(row, ColCaption)->text().trimmed();
    if (!caption.isEmpty())
        edtCaption->setText(caption);
    edtCaption->show();
    edtCaption->selectAll();
    edtCaption->setFocus();
}

void TfrmCustomFieldsSet::edtCaptionExit()
{
    QTableWidget *list = ui->lvCustomFields;
    const int row = list->currentRow();
    if (row >= 0 && row < list->rowCount())
        list->item(row, ColCaption)->setText(edtCaption->text().trimmed());
    edtCaption->hide();
}

bool TfrmCustomFieldsSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCaption && event->type() == QEvent::FocusOut && edtCaption->isVisible())
        edtCaptionExit();
    return TfrmBase::eventFilter(watched, event);
}

void TfrmCustomFieldsSet::btnOKClick()
{
    if (edtCaption->isVisible())
        edtCaptionExit();
    // Rows whose statements fail are skipped; the others are written all the same.
    try {
        if (const int failed = SaveCustomFieldRows(DMMYN->ADOConnection(), rows()))
            qDebug() << "custom fields:" << failed << "rows not written";
    } catch (const DbError &e) {
        qDebug() << "custom fields:" << e.message();
    }
    accept();
}

bool ShowCustomFieldsSet(QWidget *parent)
{
    auto *dialog = new TfrmCustomFieldsSet(parent);
    return dialog->exec() == QDialog::Accepted;
}
