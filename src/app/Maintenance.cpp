#include "app/Maintenance.h"

#include "app/Schema.h"
#include "platform/Clock.h"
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
    return true;
}

// Writes a compacted copy of the open database into a new file.
bool exportTo(Database &source, const QString &target, const QByteArray &key, QString *error)
{
    // The attached file is opened with the connection's flags, which do not
    // allow creating it: an empty file stands for a new database.
    {
        QFile touch(target);
        if (!touch.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, touch.errorString());
    }
    try {
        source.execute(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), target, QString::fromUtf8(key));
        try {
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

// Moves the finished copy over the target in one step, keeping the target's
// permissions.
bool replaceFile(const QString &copy, const QString &target, QString *error)
{
    if (QFileInfo::exists(target))
        QFile::setPermissions(copy, QFile::permissions(target));
    else
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

// Writes the compacted copy of source into a temporary file in the target's
// folder and checks it. Returns the temporary file's name, or empty.
QString writeCheckedCopy(const QString &source, const QString &target, const QByteArray &key, const CopyCheck &check,
                         QString *error)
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
        ok = db.open(source, key, Database::OpenMode::Existing, error) && exportTo(db, temp, key, error);
    }
    ok = ok && verifyCopy(temp, key, check, error);
    if (!ok) {
        QFile::remove(temp);
        return QString();
    }
    return temp;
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

bool CompactDatabase(const QString &file, const QByteArray &key, QString *error)
{
    const QString temp = writeCheckedCopy(file, file, key, {}, error);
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
    if (QFileInfo::exists(destination)) {
        QString reason;
        if (!copyFileSafely(destination, destination + QStringLiteral(".bak"), &reason)) {
            if (!temp.isEmpty())
                QFile::remove(temp);
            return fail(error, QStringLiteral("cannot keep a copy of ") + destination + QStringLiteral(": ") + reason);
        }
    }
    if (temp.isEmpty())
        return false;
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

bool IsProgramDatabase(Database &db, QString *error)
{
    for (const char *table : {"MYN_ClientInfo", "MYN_CustomFields", "MYN_ViewInfo"})
        if (!TableExists(db, QString::fromLatin1(table)))
            return fail(error, QStringLiteral("no such table: ") + QString::fromLatin1(table));
    return true;
}

QStringList InitialiseMessageBoxes(Database &db)
{
    QStringList errors;
    for (const char *box :
         {"MYN_DraftBox", "MYN_FailedBox", "MYN_InBox", "MYN_OutBox", "MYN_SentBox", "MYN_PageState"}) {
        QString error;
        if (!db.tryExec(QStringLiteral("delete from ") + QString::fromLatin1(box), &error)) {
            qDebug().noquote() << "initialise:" << box << error;
            errors << error;
        }
    }
    ResetViceTable(db);
    return errors;
}
