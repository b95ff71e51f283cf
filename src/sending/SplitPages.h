#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The number of characters of a text as the user sees them: a character
// outside the Basic Multilingual Plane (an emoji, a rare Han character) is one,
// though it takes two UTF-16 units.
qsizetype CharacterCount(QStringView text);

// The page-number prefix of page k: the pattern with every "N" replaced by k.
QString PagePrefix(const QString &pattern, int page);

// Cuts a text into pages of at most length characters (counted as
// CharacterCount does, so a page never ends inside a surrogate pair). With
// numbering on, every page, even a single one, starts with its prefix and the
// prefix counts towards the length. An empty text gives no page.
// When the length leaves no room beside a prefix (or is below 1), each page
// still carries one character of text, so the cut always ends.
QStringList SplitPages(const QString &text, int length, const QString &pattern, bool numbering);
