#include "contacts/ui/ClientInfoFiltrate.h"

#include "ui_ClientInfoFiltrate.h"

#include "app/AppDatabase.h"
#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/BulkEdits.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QEventLoop>

#include <exception>
#include <functional>
#include <thread>

namespace {

// Runs work on a connection of its own on a worker thread: the filter's
// statements take seconds on a million contacts, and the windows stay
// painted meanwhile (input waits until the work is done). Throws what the
// work threw, or DbError when the database does not open.
qint64 runOffThread(const std::function<qint64(Database &)> &work)
{
    const QString file = DMMYN->ADOConnection().fileName();
    qint64 result = 0;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            Database db;
            QString error;
            if (!db.open(file, AppDatabase::key(), Database::OpenMode::Existing, &error))
                throw DbError(1, error);
            result = work(db);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace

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
    try {
        qint64 duplicates = 0;
        {
            const ExchangeBusy busy({ui->btnOK, ui->btnCancel});
            duplicates = runOffThread([&](Database &db) { return CountDuplicates(db, column, keep); });
        }
        if (duplicates == 0) {
            ShowMsgBox(NoDuplicatesMessage(caption), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
            return;
        }
        if (ShowMsgBox(DuplicateQuestion(caption, duplicates), QStringLiteral("提示"), MsgKind::Confirmation,
                       MsgButtons::OkCancel) != mrOk)
            return;
        {
            const ExchangeBusy busy({ui->btnOK, ui->btnCancel});
            runOffThread([&](Database &db) { return qint64(DeleteDuplicates(db, column, keep)); });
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
