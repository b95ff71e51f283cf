#include "contacts/ui/ClientInfoFiltrate.h"

#include "ui_ClientInfoFiltrate.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/BulkEdits.h"
#include "platform/db/Database.h"

#include <QDebug>

TfrmClientInfoFiltrate::TfrmClientInfoFiltrate(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmClientInfoFiltrate>())
{
    ui->setupUi(this);
    removeBorderIcons();
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmClientInfoFiltrate::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadFilterFields();
}

TfrmClientInfoFiltrate::~TfrmClientInfoFiltrate() = default;

void TfrmClientInfoFiltrate::LoadFilterFields()
{
    // The fields of the current view (the setting), not of the view the
    // main window's combo shows.
    QList<EditField> fields;
    try {
        fields = FilterFields(DMMYN->ADOConnection(), CurrentViewName);
    } catch (const DbError &e) {
        qDebug() << "filter fields:" << e.message();
    }
    for (const EditField &field : fields) {
        FilterFieldNames << field.column;
        ui->cbbFieldList->addItem(field.caption);
    }
    ui->cbbFieldList->setCurrentIndex(fields.isEmpty() ? -1 : 0);
}

void TfrmClientInfoFiltrate::btnOKClick()
{
    const int chosen = ui->cbbFieldList->currentIndex();
    if (chosen < 0 || chosen >= FilterFieldNames.size())
        return;
    const QString column = FilterFieldNames.at(chosen);
    const QString caption = ui->cbbFieldList->currentText();
    const KeepRecord keep = ui->ChkOldRecord->isChecked() ? KeepRecord::First : KeepRecord::Last;
    Database &db = DMMYN->ADOConnection();
    try {
        qint64 duplicates = 0;
        {
            WaitCursor wait;
            duplicates = CountDuplicates(db, column, keep);
        }
        if (duplicates == 0) {
            ShowMsgBox(NoDuplicatesMessage(caption), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
            return;
        }
        if (ShowMsgBox(DuplicateQuestion(caption, duplicates), QStringLiteral("提示"), MsgKind::Confirmation,
                       MsgButtons::OkCancel) != mrOk)
            return;
        {
            WaitCursor wait;
            DeleteDuplicates(db, column, keep);
        }
    } catch (const DbError &e) {
        // Nothing was deleted; the dialog stays open.
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    accept();
}

bool ShowClientInfoFiltrate(QWidget *parent)
{
    auto *dialog = new TfrmClientInfoFiltrate(parent);
    return dialog->exec() == QDialog::Accepted;
}
