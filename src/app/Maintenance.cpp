#include "app/Maintenance.h"

#include "app/BoxGuard.h"

#include "app/Schema.h"
#include "platform/Clock.h"
#include "platform/PrivateFiles.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Copies a file through a temporary file and a rename, so the target is the
// old file or the whole new one.
bool copyFileSafely(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0)
            return fail(error, in.errorString());
        if (read == 0)
            break;
        if (out.write(buffer, read) != read)
            return fail(error, out.errorString());
    }
    if (!out.commit())
        return fail(error, out.errorString());
    MakeFilePrivate(target);
    return true;
}

// Keeps the progress of a compacted copy: the share of the source's used
// pages the copy has written so far.
class CopyProgress
{
public:
    CopyProgress(Database &source, const QString &target, const CompactProgress &report)
        : m_source(source), m_target(target), m_report(report)
    {
        if (!m_report)
            return;
        const qint64 pageSize = source.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
        m_expected = qMax<qint64>(1, (source.pageCount() - source.freePageCount()) * pageSize);
        m_source.setProgressHandler(kSteps, [this] { return tick(); });
    }
    ~CopyProgress() { m_source.setProgressHandler(0, {}); }
    CopyProgress(const CopyProgress &) = delete;
    CopyProgress &operator=(const CopyProgress &) = delete;

private:
    static constexpr int kSteps = 1000;

    bool tick() { return m_report(int(qMin<qint64>(99, QFileInfo(m_target).size() * 100 / m_expected))); }

    Database &m_source;
    QString m_target;
    CompactProgress m_report;
    qint64 m_expected = 1;
};

// Writes a compacted copy of the open database into a new file. The copy is
// one file in the rollback journal, whatever the source uses, so it can be
// copied and opened on its own.
bool exportTo(Database &source, const QString &target, const QByteArray &key, QString *error,
              const CompactProgress &progress = {})
{
    // The attached file is opened with the connection's flags, which do not
    // allow creating it: an empty file stands for a new database.
    {
        QFile touch(target);
        if (!touch.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, touch.errorString());
        MakeFilePrivate(target); // before a single row is written
    }
    try {
        source.execute(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), target, QString::fromUtf8(key));
        try {
            // The copy is a new file, thrown away when anything fails: it
            // needs no journal, and a small cache writes its pages as they
            // come, which the progress follows.
            source.exec(QStringLiteral("PRAGMA compacted.journal_mode=OFF; PRAGMA compacted.cache_size=-256"));
            CopyProgress watch(source, target, progress);
            source.exec(QStringLiteral("SELECT sqlcipher_export('compacted')"));
        } catch (...) {
            source.tryExec(QStringLiteral("DETACH DATABASE compacted"));
            throw;
        }
        source.exec(QStringLiteral("DETACH DATABASE compacted"));
    } catch (const DbError &e) {
        return fail(error, e.message());
    }
    return true;
}

bool verifyCopy(const QString &file, const QByteArray &key, const CopyCheck &check, QString *error)
{
    Database copy;
    if (!copy.open(file, key, Database::OpenMode::Existing, error))
        return false;
    try {
        const QString result = copy.queryValue(QStringLiteral("PRAGMA quick_check")).toString();
        if (result != QLatin1String("ok"))
            return fail(error, result);
    } catch (const DbError &e) {
        return fail(error, e.message());
    }
    return !check || check(copy, error);
}

// Moves the finished copy (private to the user) over the target in one step.
bool replaceFile(const QString &copy, const QString &target, QString *error)
{
    MakeFilePrivate(copy);
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

// Writes the compacted copy of source into a temporary file in the target's
// folder and checks it. Returns the temporary file's name, or empty.
QString writeCheckedCopy(const QString &source, const QString &target, const QByteArray &key, const CopyCheck &check,
                         QString *error, const CompactProgress &progress = {})
{
    if (!QFileInfo(source).isFile()) {
        fail(error, QStringLiteral("unable to open database file"));
        return QString();
    }
    const QString temp = MakeTempFileName(QFileInfo(target).absolutePath());
    if (temp.isEmpty()) {
        fail(error, QStringLiteral("cannot create a file in ") + QFileInfo(target).absolutePath());
        return QString();
    }
    bool ok = false;
    {
        Database db;
        ok = db.open(source, key, Database::OpenMode::Existing, error) && exportTo(db, temp, key, error, progress);
    }
    ok = ok && verifyCopy(temp, key, check, error);
    if (!ok) {
        QFile::remove(temp);
        return QString();
    }
    return temp;
}

bool hasLog(const QString &file)
{
    return QFileInfo::exists(Database::logFile(file)) || QFileInfo::exists(Database::logIndexFile(file));
}

enum class LogState {
    None,     // no log beside the file: the file alone holds the database
    InUse,    // another connection has the file open
    Unusable, // the file does not open, so its log cannot be folded in
};

// Folds the write-ahead log of a closed database back into its file and
// takes the file out of the log, so the file can be copied or replaced on
// its own. A log beside a file that is replaced would otherwise be read into
// the new file at its next open.
LogState settleLog(const QString &file, const QByteArray &key)
{
    if (!hasLog(file))
        return LogState::None;
    {
        Database db;
        if (!db.open(file, key, Database::OpenMode::Existing))
            return LogState::Unusable;
        // Leaving the log needs the file to itself: it fails while another
        // connection has it open.
        if (!db.tryExec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) ||
            db.queryValue(QStringLiteral("PRAGMA journal_mode=DELETE")).toString() != QLatin1String("delete"))
            return LogState::InUse;
    }
    // A log index without a log is only left over.
    if (!QFileInfo::exists(Database::logFile(file)))
        QFile::remove(Database::logIndexFile(file));
    return hasLog(file) ? LogState::InUse : LogState::None;
}

bool removeLog(const QString &file)
{
    for (const QString &name : {Database::logFile(file), Database::logIndexFile(file)})
        if (QFileInfo::exists(name) && !QFile::remove(name))
            return false;
    return true;
}

QString inUseMessage(const QString &file)
{
    return QStringLiteral("the database file is in use by another program: ") + file;
}

// Copies the destination of a restore to destination + ".bak" with all it
// holds. When the destination does not open (a damaged file is what gets
// restored over), its log goes along as the copy's log, unread.
bool keepPreviousCopy(const QString &destination, const QByteArray &key, QString *error)
{
    const QString kept = destination + QStringLiteral(".bak");
    const LogState state = settleLog(destination, key);
    if (state == LogState::InUse)
        return fail(error, inUseMessage(destination));
    // A log of an older kept copy belongs to that copy only.
    if (!removeLog(kept))
        return fail(error, QStringLiteral("cannot remove the log of ") + kept);
    if (!copyFileSafely(destination, kept, error))
        return false;
    if (state == LogState::Unusable && QFileInfo::exists(Database::logFile(destination))) {
        if (!QFile::rename(Database::logFile(destination), Database::logFile(kept)))
            return fail(error, QStringLiteral("cannot move the log of ") + destination);
    }
    return removeLog(destination) || fail(error, QStringLiteral("cannot remove the log of ") + destination);
}

} // namespace

QString MakeTempFileName(const QString &folder)
{
    const QString base = folder.isEmpty() ? QDir::tempPath() : folder;
    QTemporaryFile file(QDir(base).filePath(QStringLiteral("~SMXXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QString name = file.fileName();
    file.close();
    QFile::remove(name);
    return name;
}

bool CompactDatabase(const QString &file, const QByteArray &key, QString *error, const CompactProgress &progress)
{
    // The log is folded in first: replacing the file must leave none beside
    // the compacted one.
    switch (settleLog(file, key)) {
    case LogState::None:
        break;
    case LogState::InUse:
        return fail(error, inUseMessage(file));
    case LogState::Unusable:
        return fail(error, QStringLiteral("file is not a database: ") + file);
    }
    const QString temp = writeCheckedCopy(file, file, key, {}, error, progress);
    if (temp.isEmpty())
        return false;
    if (!replaceFile(temp, file, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool CopyDatabase(const QString &source, const QString &destination, const QByteArray &key, QString *error,
                  const CopyCheck &check)
{
    // The copy is read before the safety copy is written: the source may be
    // that very safety copy (restoring MoYun.mdb.bak).
    const QString temp = writeCheckedCopy(source, destination, key, check, error);
    if (temp.isEmpty())
        return false; // refused: the destination and its safety copy stay as they are
    if (QFileInfo::exists(destination)) {
        QString reason;
        if (!keepPreviousCopy(destination, key, &reason)) {
            QFile::remove(temp);
            return fail(error, QStringLiteral("cannot keep a copy of ") + destination + QStringLiteral(": ") + reason);
        }
    }
    if (!replaceFile(temp, destination, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QString BackupFileName(const Clock &clock)
{
    return QStringLiteral("backup-") + clock.now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".myn");
}

bool CompactionPays(Database &db)
{
    try {
        const qint64 pages = db.pageCount();
        return pages > 0 && db.freePageCount() * 4 >= pages;
    } catch (const DbError &) {
        return false;
    }
}

bool PassesIntegrityCheck(Database &db, QString *error)
{
    try {
        const QString result = db.queryValue(QStringLiteral("PRAGMA integrity_check")).toString();
        if (result != QLatin1String("ok"))
            return fail(error, QStringLiteral("文件已损坏（完整性检查：%1）。").arg(result));
    } catch (const DbError &e) {
        return fail(error, QStringLiteral("文件已损坏（%1）。").arg(e.message()));
    }
    return true;
}

namespace {

// The data version of a file as the upgrade reads it; 1 without a version row.
int dataVersionOf(Database &db)
{
    if (!TableExists(db, QStringLiteral("MYN_DataVersion")) || TableIsEmpty(db, QStringLiteral("MYN_DataVersion")))
        return 1;
    Statement statement = db.prepare(QStringLiteral("select * from MYN_DataVersion order by ID"));
    return statement.step() ? statement.text(QStringLiteral("DataVersion")).trimmed().toInt() : 1;
}

// The columns of every table of the shipped schema.
QList<QPair<QString, QStringList>> shippedColumns()
{
    Database shipped;
    QList<QPair<QString, QStringList>> tables;
    if (!shipped.open(QStringLiteral(":memory:"), QByteArray(), Database::OpenMode::CreateIfMissing))
        return tables;
    shipped.exec(Schema::tablesSql());
    for (const QString &table : Schema::tables())
        tables.append({table, shipped.columnNames(table)});
    return tables;
}

} // namespace

bool IsRestorableDatabase(Database &db, QString *error)
{
    try {
        // Before anything runs on the file: the program creates no trigger
        // and no view, so one here would run statements of someone else's.
        Statement objects = db.prepare(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name"));
        if (objects.step())
            return fail(error, QStringLiteral("文件含有本程序不会创建的%1“%2”，不是本程序的备份。")
                                   .arg(objects.text(0) == QLatin1String("view") ? QStringLiteral("视图")
                                                                                 : QStringLiteral("触发器"),
                                        objects.text(1)));
        const int version = dataVersionOf(db);
        if (version < 1 || version > Schema::CurrentDataVersion)
            return fail(error, QStringLiteral("文件的数据版本“%1”不是本程序能打开的版本（1 到 %2）。")
                                   .arg(version)
                                   .arg(Schema::CurrentDataVersion));
        try {
            UpgradeDataVersion(db);
        } catch (const DbError &e) {
            return fail(error, QStringLiteral("文件不是本程序的完整备份（%1）。").arg(e.message()));
        }
        for (const auto &[table, columns] : shippedColumns()) {
            if (!TableExists(db, table))
                return fail(error, QStringLiteral("文件缺少数据表 %1，不是完整的备份。").arg(table));
            const QStringList present = db.columnNames(table);
            for (const QString &column : columns)
                if (!present.contains(column, Qt::CaseInsensitive))
                    return fail(error,
                                QStringLiteral("文件的数据表 %1 缺少列 %2，不是完整的备份。").arg(table, column));
        }
    } catch (const DbError &e) {
        return fail(error, e.message());
    }
    return true;
}

InitialiseOutcome InitialiseMessageBoxes(Database &db)
{
    InitialiseOutcome outcome;
    const BoxClaim claim = BoxClaim::take(db.fileName(), kAllBoxes, QStringLiteral("数据库初始化"));
    if (!claim.held()) {
        outcome.busy = claim.refusal();
        return outcome;
    }
    QStringList &errors = outcome.errors;
    for (const char *box :
         {"MYN_DraftBox", "MYN_FailedBox", "MYN_InBox", "MYN_OutBox", "MYN_SentBox", "MYN_PageState"}) {
        QString error;
        if (!db.tryExec(QStringLiteral("delete from ") + QString::fromLatin1(box), &error)) {
            qDebug().noquote() << "initialise:" << box << error;
            errors << error;
        }
    }
    ResetViceTable(db);
    return outcome;
}
