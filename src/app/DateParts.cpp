#include "app/DateParts.h"

#include "platform/db/Database.h"

QString MonthDaySql(const QString &column)
{
    const QString c = Database::quoteIdentifier(column);
    const QString separator = QStringLiteral("substr(%1, 5, 1)").arg(c);
    const QString secondAt = QStringLiteral("instr(substr(%1, 6), %2)").arg(c, separator);
    return QStringLiteral("(CASE WHEN %2 IN ('-', '/') AND %3 > 0 THEN CAST(substr(%1, 6) AS INTEGER) * 100 + "
                          "CAST(substr(%1, 6 + %3) AS INTEGER) END)")
        .arg(c, separator, secondAt);
}

QString YearSql(const QString &column)
{
    return QStringLiteral("CAST(substr(%1, 1, 4) AS INTEGER)").arg(Database::quoteIdentifier(column));
}
