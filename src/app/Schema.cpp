#include "app/Schema.h"

#include "platform/db/Database.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

namespace {

struct TableSql {
    QString name;
    QStringList statements;
};

QList<TableSql> parseTables(const QString &sql)
{
    QList<TableSql> tables;
    QString current;
    const QStringList lines = sql.split(QLatin1Char('\n'));
    const QLatin1String marker("-- table:");
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(marker)) {
            tables.append({line.mid(marker.size()).trimmed(), {}});
            current.clear();
            continue;
        }
        if (line.startsWith(QLatin1String("--")) || line.isEmpty() || tables.isEmpty())
            continue;
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            tables.last().statements << current.trimmed();
            current.clear();
        }
    }
    return tables;
}

const QList<TableSql> &parsedTables()
{
    static const QList<TableSql> tables = parseTables(Schema::tablesSql());
    return tables;
}

// A step whose failure is ignored: its own work is undone, the rest goes on.
template<typename Step>
void runProtected(Database &db, const char *what, Step step)
{
    try {
        Transaction savepoint(db);
        step();
        savepoint.commit();
    } catch (const DbError &e) {
        qDebug().noquote() << "schema:" << what << "failed:" << e.message();
    }
}

void createTable(Database &db, const QString &table)
{
    const QStringList statements = Schema::createStatements(table);
    if (statements.isEmpty())
        throw DbError(1, QStringLiteral("no definition of table ") + table);
    for (const QString &statement : statements)
        db.exec(statement);
}

bool IndexExists(Database &db, const QString &index)
{
    return db.queryValue(
                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
                 index)
               .toInt() > 0;
}

const QString kDataVersion = QStringLiteral("MYN_DataVersion");
const QString kClientInfo = QStringLiteral("MYN_ClientInfo");
const QString kViceTable = QStringLiteral("MYN_ViceTableRecord");
const QString kPageState = QStringLiteral("MYN_PageState");
const QString kOptOut = QStringLiteral("MYN_OptOut");

} // namespace

namespace Schema {

QString tablesSql()
{
    QFile file(QStringLiteral(":/schema/tables.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList tables()
{
    QStringList names;
    for (const TableSql &table : parsedTables())
        names << table.name;
    return names;
}

QStringList contactIndexes()
{
    static const QRegularExpression createIndex(QStringLiteral("^CREATE INDEX (\\w+) "));
    QStringList names;
    for (const QString &statement : createStatements(kClientInfo)) {
        const QRegularExpressionMatch match = createIndex.match(statement);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

QStringList createStatements(const QString &table)
{
    for (const TableSql &entry : parsedTables())
        if (entry.name.compare(table, Qt::CaseInsensitive) == 0)
            return entry.statements;
    return {};
}

} // namespace Schema

bool EnsureContactIndex(Database &db, const QString &index)
{
    if (IndexExists(db, index))
        return false;
    const QString start = QStringLiteral("CREATE INDEX ") + index + QLatin1Char(' ');
    for (const QString &statement : Schema::createStatements(kClientInfo)) {
        if (statement.startsWith(start)) {
            db.exec(statement);
            return true;
        }
    }
    return false;
}

bool TableExists(Database &db, const QString &table)
{
    try {
        return db.tableExists(table);
    } catch (const DbError &) {
        return false;
    }
}

bool TableIsEmpty(Database &db, const QString &table)
{
    try {
        Statement statement =
            db.prepare(QStringLiteral("select Count(*) as ARecordCount from ") + Database::quoteIdentifier(table));
        return statement.step() && statement.integer(QStringLiteral("ARecordCount")) == 0;
    } catch (const DbError &) {
        return false;
    }
}

bool ColumnExists(Database &db, const QString &table, const QString &column)
{
    if (table.isEmpty())
        return false;
    try {
        return db.columnExists(table, column);
    } catch (const DbError &) {
        return false;
    }
}

int ResetViceTable(Database &db)
{
    runProtected(db, "re-creating the recipient table", [&db] {
        if (TableExists(db, kViceTable))
            db.exec(QStringLiteral("DROP TABLE MYN_ViceTableRecord"));
        createTable(db, kViceTable);
    });
    return 1;
}

int UpgradeDataVersion(Database &db)
{
    Transaction transaction(db);
    const auto insertVersion1 = [&db] {
        db.execute(QStringLiteral("INSERT INTO MYN_DataVersion (DataVersion, LastUpDate) VALUES (?, ?)"),
                   QStringLiteral("1"), QStringLiteral("20100602"));
    };

    // 1. A file without a version row is at version 1.
    if (!TableExists(db, kDataVersion)) {
        runProtected(db, "creating MYN_DataVersion", [&db] { createTable(db, kDataVersion); });
        runProtected(db, "writing data version 1", insertVersion1);
    } else if (TableIsEmpty(db, kDataVersion)) {
        runProtected(db, "writing data version 1", insertVersion1);
    }

    // 2. The version of the first row (not protected).
    int version = 0;
    {
        Statement statement = db.prepare(QStringLiteral("select * from MYN_DataVersion order by ID"));
        if (statement.step())
            version = statement.text(QStringLiteral("DataVersion")).trimmed().toInt();
    }

    // 3. Version 1 to 2: the phrase library and its groups.
    if (version == 1) {
        for (const char *table : {"MYN_SmsLibrary", "MYN_SmsGroup"}) {
            const QString name = QString::fromLatin1(table);
            if (!TableExists(db, name))
                runProtected(db, table, [&db, &name] { createTable(db, name); });
        }
        runProtected(db, "writing data version 2", [&db] {
            db.execute(QStringLiteral("UPDATE MYN_DataVersion SET DataVersion = ?, LastUpDate = ?"),
                       QStringLiteral("2"), QStringLiteral("20100804"));
        });
    }

    // 4.-6. Whatever the version: the lunar birthday columns and the reminder
    // definitions. These failures end the start.
    if (!ColumnExists(db, kClientInfo, QStringLiteral("IsCnCalendar")))
        db.exec(QStringLiteral("ALTER TABLE MYN_ClientInfo ADD COLUMN IsCnCalendar BOOLEAN DEFAULT 0"));
    if (!ColumnExists(db, kClientInfo, QStringLiteral("CnCalendar")))
        db.exec(QStringLiteral("ALTER TABLE MYN_ClientInfo ADD COLUMN CnCalendar TEXT COLLATE NOCASE "
                               "CHECK (length(CnCalendar) <= 30)"));
    if (!TableExists(db, QStringLiteral("MYN_WakeDefine")))
        createTable(db, QStringLiteral("MYN_WakeDefine"));

    // Sending files every batch's numbers in the recipient table; a file that
    // lacks it gets it now rather than failing at the first send.
    if (!TableExists(db, kViceTable))
        runProtected(db, "creating MYN_ViceTableRecord", [&db] { createTable(db, kViceTable); });
    // The states of unsettled pages, which tell a page never submitted from
    // one whose result is unknown; sending cannot file a page without it.
    if (!TableExists(db, kPageState))
        createTable(db, kPageState);
    // The numbers that opted out of messages; every send looks them up.
    if (!TableExists(db, kOptOut))
        runProtected(db, "creating MYN_OptOut", [&db] { createTable(db, kOptOut); });

    // The boxes are shown newest first, the pages of one send in the order
    // they were sent: without an index in that order a box of a million pages
    // is sorted whole each time it is shown. It replaces the index on the send
    // time alone of earlier versions.
    for (const char *box : {"MYN_InBox", "MYN_DraftBox", "MYN_OutBox", "MYN_SentBox", "MYN_FailedBox"}) {
        const QString table = QString::fromLatin1(box);
        const QString index = table + QStringLiteral("_ShowOrder");
        const QString earlier = table + QStringLiteral("_SendTime");
        if (TableExists(db, table) && !IndexExists(db, index))
            runProtected(db, box, [&db, &table, &index] {
                db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (SendTime, ID DESC)")
                            .arg(Database::quoteIdentifier(index), Database::quoteIdentifier(table)));
            });
        if (IndexExists(db, earlier))
            runProtected(db, box, [&db, &earlier] {
                db.exec(QStringLiteral("DROP INDEX %1").arg(Database::quoteIdentifier(earlier)));
            });
    }

    // The contacts are looked up by their group and, by the reminder checks,
    // by the day of their dates: a file of an older version without these
    // indexes gets them, or it would be read whole every time. Each costs a
    // pass over the contacts, so a custom date slot's index is made only once
    // a reminder uses the slot (here, or when the reminder is defined).
    if (TableExists(db, kClientInfo)) {
        static const QRegularExpression slotIndex(QStringLiteral("^MYN_ClientInfo_(CustomFieldDT\\d)Day$"));
        const bool hasReminders = TableExists(db, QStringLiteral("MYN_WakeDefine"));
        for (const QString &index : Schema::contactIndexes()) {
            const QRegularExpressionMatch slot = slotIndex.match(index);
            if (slot.hasMatch() &&
                (!hasReminders ||
                 db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_WakeDefine WHERE trim(AFieldName) = ?"),
                               slot.captured(1))
                         .toInt() == 0))
                continue;
            runProtected(db, "creating a contact index", [&db, &index] { EnsureContactIndex(db, index); });
        }
    }

    transaction.commit();
    return 1;
}
