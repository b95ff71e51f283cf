#include "app/ui/UpdateUnit.h"

#include "ui_UpdateUnit.h"

#include "app/Session.h"
#include "app/ui/SharedDialogs.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>

#include <limits>

namespace {

constexpr int kTimerIntervalMs = 10;
// Space between the window's bottom and the screen's.
constexpr int kBottomMargin = 30;

namespace Texts {
constexpr const char *FileProgress = "当前下载文件进度：%1";
constexpr const char *Checking = "检测升级文件...";
constexpr const char *CheckFailed = "检测升级文件失败!";
constexpr const char *Analysing = "分析升级文件...";
constexpr const char *Ready = "就绪...";
constexpr const char *Downloading = "正在下载升级文件...";
constexpr const char *DownloadDone = "下载升级文件完成！";
constexpr const char *MainProgramUpdated = "墨云主程序更新，需要退出，请重新启动墨云。";
constexpr const char *DownloadFailed = "%1  文件下载失败！";
constexpr const char *PackageManagerState = "由软件包管理器更新";
} // namespace Texts

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void warnDownloadFailed(const QString &target, const QString &reason)
{
    QString message = text(Texts::DownloadFailed).arg(target);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    ShowMsgBox(message, QStringLiteral("提示"), MsgKind::Warning);
}

} // namespace

TfrmUpdateUnit::TfrmUpdateUnit(int mode, const UpdateContext &context, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmUpdateUnit>()), m_mode(mode), m_context(context)
{
    ui->setupUi(this);
    // Always on top, without caption-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QHeaderView *header = ui->lvDownFileLst->header();
    header->setMinimumSectionSize(0);
    // The size and the address are kept in the row but not shown.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(colSize, QHeaderView::Fixed);
    header->setSectionResizeMode(colUrl, QHeaderView::Fixed);
    header->resizeSection(colName, 150);
    header->resizeSection(colSize, 0);
    header->resizeSection(colDate, 90);
    header->resizeSection(colRemark, 200);
    header->resizeSection(colState, 90);
    header->resizeSection(colUrl, 0);
    ui->lvDownFileLst->setColumnHidden(colMark, true);

    connect(ui->btnCheck, &QPushButton::clicked, this, &TfrmUpdateUnit::btnCheckClick);
    connect(ui->btnDown, &QPushButton::clicked, this, &TfrmUpdateUnit::btnDownClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmUpdateUnit::reject);
    Timer1.setInterval(kTimerIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TfrmUpdateUnit::Timer1Timer);
}

TfrmUpdateUnit::~TfrmUpdateUnit() = default;

void TfrmUpdateUnit::setUpdateUrl(const QString &url)
{
    m_updateUrl = url;
}

void TfrmUpdateUnit::setSingleFile(const QString &fileName, const QString &releaseDate, const QString &url,
                                   const QString &description)
{
    if (fileName.isEmpty() || description.isEmpty() || url.isEmpty())
        return;
    UpdateEntry entry;
    entry.name = fileName;
    entry.dateText = releaseDate;
    entry.date = ParseStoredDate(releaseDate);
    if (!entry.date.isValid())
        entry.date = QDate::currentDate();
    entry.remark = description;
    entry.url = url;
    entry.isMainProgram = UpdateSectionName(fileName) == UpdateSectionName(m_context.mainProgramName);
    addRow(entry);
    ui->btnCheck->setEnabled(false);
}

void TfrmUpdateUnit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    placeAtTheRightEdge();
    Timer1.start();
}

void TfrmUpdateUnit::placeAtTheRightEdge()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    move(area.right() - frame.width() + 1, area.bottom() - kBottomMargin - frame.height() + 1);
}

void TfrmUpdateUnit::reject()
{
    // Not while a download runs: its event loop would be left behind.
    if (!m_busy)
        QDialog::reject();
}

void TfrmUpdateUnit::Timer1Timer()
{
    Timer1.stop();
    if (m_mode == FullMode)
        btnCheckClick();
    else
        btnDownClick();
}

void TfrmUpdateUnit::setDisplay(const char *message)
{
    ui->pnlDisplay->setText(text(message));
}

void TfrmUpdateUnit::addRow(const UpdateEntry &entry)
{
    auto *item = new QTreeWidgetItem(ui->lvDownFileLst);
    item->setText(colName, entry.name);
    item->setText(colSize, entry.sizeText);
    item->setText(colDate, entry.dateText);
    item->setText(colRemark, entry.remark);
    item->setText(colState, text(UpdateStates::NotDownloaded));
    item->setText(colUrl, entry.url);
    item->setText(colMark, entry.isMainProgram ? m_context.mainProgramName : QString());
    item->setData(colDate, Qt::UserRole, entry.date);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(colName, Qt::Checked);
}

UpdateEntry TfrmUpdateUnit::rowEntry(const QTreeWidgetItem &item) const
{
    UpdateEntry entry;
    entry.name = item.text(colName);
    entry.sizeText = item.text(colSize);
    entry.dateText = item.text(colDate);
    entry.remark = item.text(colRemark);
    entry.url = item.text(colUrl);
    entry.date = item.data(colDate, Qt::UserRole).toDate();
    entry.isMainProgram = item.text(colMark).compare(m_context.mainProgramName, Qt::CaseInsensitive) == 0 &&
                          !item.text(colMark).isEmpty();
    return entry;
}

void TfrmUpdateUnit::btnCheckClick()
{
    setDisplay(Texts::Checking);
    ui->btnCheck->setEnabled(false);
    m_busy = true;
    QString error;
    const bool fetched = FetchManifest(m_context, m_updateUrl, &error);
    m_busy = false;
    if (!fetched) {
        warnDownloadFailed(m_context.manifestFile(), error);
        setDisplay(Texts::CheckFailed);
        ui->btnCheck->setEnabled(true);
        return;
    }
    setDisplay(Texts::Analysing);
    ui->lvDownFileLst->clear();
    for (const UpdateEntry &entry : TakeNewerEntries(m_context)) {
        addRow(entry);
        QCoreApplication::processEvents();
    }
    setDisplay(Texts::Ready);
    ui->btnCheck->setEnabled(true);
    if (ui->lvDownFileLst->topLevelItemCount() == 0) {
        QDialog::reject();
        return;
    }
    ui->btnDown->setEnabled(true);
    btnDownClick();
}

bool TfrmUpdateUnit::downloadRow(QTreeWidgetItem &item, bool *mainProgramFetched)
{
    const UpdateEntry entry = rowEntry(item);
    item.setText(colState, text(UpdateStates::Downloading));
    ui->lblFileDisplay->setText(text(Texts::FileProgress).arg(entry.name));
    ui->GaugeDownFile->setValue(0);
    DownloadOptions options;
    options.progress = [this](qint64 received, qint64 total) {
        // Bytes; kilobytes for a file beyond what the bar counts. No
        // announced size: the bar shows that it is busy.
        const qint64 unit = total > std::numeric_limits<int>::max() ? 1024 : 1;
        ui->GaugeDownFile->setMaximum(total > 0 ? int(total / unit) : 0);
        ui->GaugeDownFile->setValue(total > 0 ? int(qMin(received, total) / unit) : 0);
    };
    const UpdateOutcome outcome = InstallUpdateEntry(m_context, entry, options);
    if (outcome.done) {
        item.setText(colState, text(UpdateStates::Done));
        *mainProgramFetched = *mainProgramFetched || outcome.mainProgramStaged;
        return true;
    }
    if (outcome.packageManager) {
        item.setText(colState, text(Texts::PackageManagerState));
        ShowMsgBox(outcome.reason, QStringLiteral("提示"), MsgKind::Information);
        return false;
    }
    item.setText(colState, text(UpdateStates::Failed));
    item.setToolTip(colState, outcome.reason);
    warnDownloadFailed(m_context.programFolder + entry.name, outcome.reason);
    return false;
}

void TfrmUpdateUnit::btnDownClick()
{
    setDisplay(Texts::Downloading);
    ui->btnCheck->setEnabled(false);
    ui->btnDown->setEnabled(false);
    const int rows = ui->lvDownFileLst->topLevelItemCount();
    ui->GaugeDownAll->setMaximum(rows);
    ui->GaugeDownAll->setValue(0);
    bool mainProgramFetched = false;
    m_busy = true;
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem &item = *ui->lvDownFileLst->topLevelItem(row);
        if (item.checkState(colName) == Qt::Checked)
            downloadRow(item, &mainProgramFetched);
        ui->GaugeDownAll->setValue(ui->GaugeDownAll->value() + 1);
        QCoreApplication::processEvents();
    }
    m_busy = false;
    ShowMsgBox(text(Texts::DownloadDone), QStringLiteral("提示"), MsgKind::Information);
    ui->GaugeDownAll->setValue(0);
    setDisplay(Texts::Ready);
    if (mainProgramFetched)
        replaceMainProgram();
    ui->btnCheck->setEnabled(true);
    ui->btnDown->setEnabled(true);
    accept();
}

void TfrmUpdateUnit::replaceMainProgram()
{
    ShowMsgBox(text(Texts::MainProgramUpdated), QStringLiteral("提示"), MsgKind::Information);
    QString error;
    if (!WriteReplaceScript(m_context.programFolder, m_context.mainProgramFile, m_context.stagedMainProgram(),
                            QCoreApplication::applicationPid(), &error) ||
        !StartReplaceScript(m_context.programFolder)) {
        ShowMsgBox(error.isEmpty() ? QStringLiteral("不能启动替换脚本") : error, QStringLiteral("提示"),
                   MsgKind::Warning);
        return;
    }
    m_endRequested = true;
}

bool ShowUpdater(int mode, const QString &fileName, const QString &releaseDate, const QString &url,
                 const QString &description)
{
    TfrmUpdateUnit window(mode, UpdateContext::forRunningProgram());
    window.setUpdateUrl(Session::UpdateUrl);
    if (mode == TfrmUpdateUnit::SingleFileMode)
        window.setSingleFile(fileName, releaseDate, url, description);
    const bool completed = window.exec() == QDialog::Accepted;
    if (window.endRequested())
        // Once the caller is back in the event loop; the script waits for
        // this process to end before it moves the new program in place.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return completed;
}
