#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVariant>

struct sqlite3;

// The order of the grids: NULL first, then numbers by value, then texts
// trimmed and without regard to case, Chinese by pinyin (the collation of
// the Chinese locale, whatever the system's locale is). Dates are stored as
// "yyyy-MM-dd" text and so order as dates.
//
// The engine sorts whole results in this order through the SQL function
// GridOrder(x), registered on every connection: it returns NULL and numbers
// as they are and a text as its collation key (a blob, compared bytewise),
// so "ORDER BY GridOrder(x)" orders as CompareDbValues does, and computes
// each key once per row instead of once per comparison.

// The collation key of a text (trimmed, case ignored).
QByteArray GridSortKey(QStringView text);

// Orders two stored values as the grids do: < 0, 0 or > 0.
int CompareDbValues(const QVariant &a, const QVariant &b);

void RegisterGridOrder(sqlite3 *db);
