#include "SheetTestSupport.h"

#include "platform/sheets/SheetModule.h"
#include "platform/sheets/SheetTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QList<QStringList> ReadTable(const QString &path, const QString &sheet, bool header)
{
    QList<QStringList> result;
    QString error;
    const std::unique_ptr<SheetTable> table = SheetTable::open(path, sheet, header, &error);
    if (!table) {
        result.append({QStringLiteral("ERROR"), error});
        return result;
    }
    result.append(table->columnNames());
    const std::unique_ptr<SheetTableCursor> cursor = table->rows(&error);
    if (!cursor) {
        result.append({QStringLiteral("ERROR"), error});
        return result;
    }
    SheetRow row;
    while (cursor->next(&row))
        result.append(row.toStringList());
    if (cursor->failed())
        result.append({QStringLiteral("ERROR"), cursor->error()});
    return result;
}

QStringList ConvertWithLibreOffice(const QStringList &sources, const QString &filter, const QString &folder,
                                   QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed (scripts/setup installs it)");
        return {};
    }
    // A profile of its own, so that a LibreOffice the user runs, or another
    // test, does not take the conversion over.
    const QString profile = QDir(folder).absoluteFilePath(QStringLiteral(".libreoffice-profile"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice,
                  QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), folder} +
                      sources);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("soffice did not finish: ") + QString::fromLocal8Bit(process.readAll());
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    QStringList converted;
    for (const QString &source : sources) {
        const QString path =
            QDir(folder).absoluteFilePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + extension);
        if (process.exitCode() != 0 || !QFileInfo::exists(path)) {
            *error = QStringLiteral("soffice did not write ") + path + QStringLiteral(": ") + output;
            return {};
        }
        converted.append(path);
    }
    return converted;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

EncryptedDatabase::EncryptedDatabase(const QString &path, const QByteArray &key)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    if (!RegisterSheetModule(m_db, &m_error)) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

EncryptedDatabase::~EncryptedDatabase()
{
    sqlite3_close(m_db);
}

bool EncryptedDatabase::exec(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_free(message);
    return false;
}

QList<QStringList> EncryptedDatabase::rows(const QString &sql)
{
    QList<QStringList> result;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return result;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
        result.append(row);
    }
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return result;
}

QStringList EncryptedDatabase::column(const QString &sql)
{
    QStringList values;
    for (const QStringList &row : rows(sql))
        values.append(row.value(0));
    return values;
}

QStringList L(std::initializer_list<const char *> cells)
{
    QStringList list;
    for (const char *cell : cells)
        list.append(QString::fromUtf8(cell));
    return list;
}

QList<QStringList> R(std::initializer_list<std::initializer_list<const char *>> rows)
{
    QList<QStringList> list;
    for (const auto &row : rows)
        list.append(L(row));
    return list;
}
