/*
 * Replaces one value of a contact column with another, for the column the user picks. The
 * constructor fills the field list from ReplaceFields and stores each column name as item data
 * beside its caption. The OK handler passes that column and the two texts to ReplaceClientValues,
 * and the result decides whether the dialog closes.
 */
#include "contacts/ui/ClientInfoReplace.h"

#include "ui_ClientInfoReplace.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/BulkEdits.h"
#include "platform/db/Database.h"

TfrmClientInfoReplace::TfrmClientInfoReplace(QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmClientInfoReplace>())
{
    ui->setupUi(this);
    removeBorderIcons();
    for (const EditField &field : ReplaceFields())
        ui->cbbFieldList->addItem(field.caption, field.column);
    ui->cbbFieldList->setCurrentIndex(0);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmClientInfoReplace::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmClientInfoReplace::~TfrmClientInfoReplace() = default;

void TfrmClientInfoReplace::btnOKClick()
{
    if (ui->cbbFieldList->currentIndex() < 0)
        return;
    // The column comes from the item data, so the caption shown to the user never reaches the
    // statement.
    const QString column = ui->cbbFieldList->currentData().toString();
    ReplaceResult result = ReplaceResult::NoSuchField;
    try {
        WaitCursor wait;
        result =
            ReplaceClientValues(DMMYN->ADOConnection(), column, ui->edtFindText->text(), ui->edtUpdateText->text());
    } catch (const DbError &e) {
        // Nothing was changed; the dialog stays open.
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    // Only Done closes the dialog. An empty search text gives a warning and puts the cursor back
    // into that box, so the user can correct it and press OK again.
    switch (result) {
    case ReplaceResult::EmptyFind:
        ShowMsgBox(kReplaceFindEmpty, QStringLiteral("警告"), MsgKind::Warning, MsgButtons::OK);
        ui->edtFindText->setFocus();
        return;
    case ReplaceResult::NoSuchField:
        return;
    case ReplaceResult::Done:
        accept();
        return;
    }
}

bool ShowClientInfoReplace(QWidget *parent)
{
    auto *dialog = new TfrmClientInfoReplace(parent);
    return dialog->exec() == QDialog::Accepted;
}
