#pragma once

#include <QList>
#include <QString>

// The parts of a date stored in a column, as SQL expressions the engine's own
// shell runs too. Stored dates are "yyyy-MM-dd" text, and files of older
// versions hold "yyyy-M-d" and "yyyy/M/d" forms, sometimes with a time after
// the date; CAST reads the leading digits, so "03-07" and "3-7" both give 3.
// The column must be a name of the program's own (never outside input).

// month * 100 + day, NULL for a text without a date's form.
QString MonthDaySql(const QString &column);
// The year of a text of the same form.
QString YearSql(const QString &column);

// The contact table's indexes on these expressions (schema/tables.sql) serve
// a statement only when it repeats an index's expression and condition
// exactly ("Birthday" IS NOT NULL AND <MonthDaySql("Birthday")> IN (...)).
