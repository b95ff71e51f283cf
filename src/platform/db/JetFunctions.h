#pragma once

#include <QString>

struct sqlite3;
class Database;

// The SQL functions the program's statements rely on besides SQLite's own,
// with the meaning they have in the Access engine:
//   Month(d), Day(d), Year(d)  parts of a stored date; NULL for NULL or a text that is no date
//   Date(), Now()              today ("yyyy-MM-dd") and now ("yyyy-MM-dd hh:mm:ss") by the
//                              connection's clock (local time)
//   Left(s,n), Right(s,n), Mid(s,start[,n]), Len(s)   in characters; NULL for NULL.
//                              LEFT and RIGHT are keywords of this engine's grammar: call
//                              them quoted, "Left"(s, n), or use substr(s, 1, n)
//   IIf(c,a,b)                 a when c is true (non-zero), else b
//   UCase(s), LCase(s)
//   x LIKE p [ESCAPE e]        the Access engine's pattern rules, see JetLikeMatch
// SQLite's own date(...) with arguments, upper, lower, trim ... stay as they are.
// What the engine's dialect writes differently: text is joined with ||, not &;
// yes/no literals are 1 and 0 (no True/False); TOP n is LIMIT n; a text column
// compares with a text literal ('1'), since 1 and '1' are not equal here.
void RegisterJetFunctions(sqlite3 *db, const Database *owner);

// The Access engine's LIKE: '%' any run of characters, '_' one character,
// '[abc]' one of the listed characters, '[a-z]' a range, '[!a-z]' none of
// them; a '^' in a class is an ordinary character, as in that engine (so
// "%[^0-9]%" matches any text holding a digit or a '^'). The comparison
// ignores case, and the width of full-width Latin letters, digits and signs.
// An unclosed '[' makes the pattern invalid (*valid = false, no match).
bool JetLikeMatch(const QString &pattern, const QString &text, QChar escape = QChar(), bool *valid = nullptr);
