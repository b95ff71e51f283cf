#include "sending/NumberImport.h"

#include "platform/db/Database.h"
#include "platform/sheets/SheetModule.h"

#include <QFileInfo>

namespace {

// Digits alone lose their leading zeros, like a number column of the text
// driver; any other value stays as it is.
const QString kReadValue = QStringLiteral("CASE WHEN trim(\"F1\") GLOB '*[^0-9]*' THEN trim(\"F1\") "
                                          "ELSE ltrim(trim(\"F1\"), '0') END");

void dropScratch(Database &db)
{
    db.tryExec(QStringLiteral("DROP TABLE IF EXISTS temp.\"Temp\""));
}

} // namespace

NumberImportResult ImportNumberFile(Database &db, const QString &path)
{
    NumberImportResult result;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        result.error = QStringLiteral("无法读取文件 ") + info.fileName();
        return result;
    }
    if (info.size() == 0) {
        result.ok = true;
        return result;
    }

    QString error;
    if (!RegisterSheetModule(db.handle(), &error)) {
        result.error = error;
        return result;
    }
    // The scratch table lives in the connection's temporary schema, so a
    // crash leaves nothing behind in the database file.
    dropScratch(db);
    if (!db.tryExec(QStringLiteral("CREATE TEMP TABLE \"Temp\" (ID INTEGER PRIMARY KEY, Tel TEXT UNIQUE)"), &error)) {
        result.error = error;
        return result;
    }
    {
        SheetAttachment source;
        if (!source.attach(db.handle(), path, QString(), false, &error)) {
            dropScratch(db);
            result.error = error;
            return result;
        }
        try {
            db.exec(QStringLiteral("INSERT OR IGNORE INTO temp.\"Temp\"(Tel) SELECT ") + kReadValue +
                    QStringLiteral(" FROM ") + source.tableName() + QStringLiteral(" WHERE trim(\"F1\") <> ''"));
        } catch (const DbError &e) {
            source.detach();
            dropScratch(db);
            result.error = e.message();
            return result;
        }
    }
    try {
        Statement mobiles = db.prepare(QStringLiteral("SELECT Tel FROM temp.\"Temp\" WHERE Tel GLOB "
                                                      "'1[358][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' "
                                                      "ORDER BY ID"));
        while (mobiles.step())
            result.mobiles.append(mobiles.text(0));
        Statement phones = db.prepare(QStringLiteral("SELECT '0' || Tel FROM temp.\"Temp\" WHERE "
                                                     "(substr(Tel,1,1) <> '1' OR substr(Tel,1,2) = '10') "
                                                     "AND length(Tel) IN (10,11) AND Tel NOT GLOB '*[^0-9]*' "
                                                     "ORDER BY ID"));
        while (phones.step())
            result.phones.append(phones.text(0));
    } catch (const DbError &) {
        // The lists keep what was read before the failure.
    }
    dropScratch(db);
    result.ok = true;
    return result;
}
