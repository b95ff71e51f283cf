#pragma once

#include "app/Updater.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TfrmUpdateUnit;
}
class QTreeWidgetItem;

// "自动升级": downloads files into the program folder. In full mode it
// checks the update manifest and downloads what is newer; in single-file
// mode it downloads the one file it was given. The work is the updater's
// core (app/Updater.h); this window lists the files, shows the progress of
// the current file and of the whole run, and asks nothing but tells its
// results through the shared message box.
class TfrmUpdateUnit : public QDialog
{
    Q_OBJECT

public:
    enum Mode { FullMode = 0, SingleFileMode = 1 };
    // The columns of lvDownFileLst.
    enum Column { colName, colSize, colDate, colRemark, colState, colUrl, colMark };

    TfrmUpdateUnit(int mode, const UpdateContext &context, QWidget *parent = nullptr);
    ~TfrmUpdateUnit() override;

    // Full mode: where the manifest is.
    void setUpdateUrl(const QString &url);
    // Single-file mode: the file, listed when name, description and address
    // are all given.
    void setSingleFile(const QString &fileName, const QString &releaseDate, const QString &url,
                       const QString &description);

    void btnCheckClick();
    void btnDownClick();

    // After a download that fetched the main program: the replacement script
    // is running and the program has to end.
    bool endRequested() const { return m_endRequested; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Timer1Timer();
    void placeAtTheRightEdge();
    void addRow(const UpdateEntry &entry);
    UpdateEntry rowEntry(const QTreeWidgetItem &item) const;
    // Downloads one row's file; false when it failed.
    bool downloadRow(QTreeWidgetItem &item, bool *mainProgramFetched);
    void setDisplay(const char *text);
    void replaceMainProgram();

    std::unique_ptr<Ui::TfrmUpdateUnit> ui;
    int m_mode;
    UpdateContext m_context;
    QString m_updateUrl;
    QTimer Timer1;
    bool m_busy = false;
    bool m_endRequested = false;
};

// Shows the updater modally and frees it; true when it closed as completed.
// Mode 0 (full) fetches the manifest from the session's update address, with
// the four texts empty; mode 1 (single file) fetches the one file named.
// When the main program was fetched, the program ends once the caller
// returns to the event loop.
bool ShowUpdater(int mode, const QString &fileName = QString(), const QString &releaseDate = QString(),
                 const QString &url = QString(), const QString &description = QString());
