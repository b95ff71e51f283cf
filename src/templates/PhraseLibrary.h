#pragma once

#include <QString>

#include <vector>

class Database;

// The phrase library: ready-made message texts filed in the phrase groups
// (GroupTable::Phrases; the groups themselves are added and deleted through
// GroupOperations). A phrase belongs to one group, to the root itself
// (GroupID 0) or to "未分组" (-1). Database failures throw DbError.

inline constexpr int kMaxPhraseLength = 255;

struct Phrase {
    qint64 id = 0;
    QString content; // null stays null
    int groupId = 0;
};

// The phrases filed directly in a group, in the order they were added.
std::vector<Phrase> PhrasesOfGroup(Database &db, int groupId);

// Length of a text as the database counts it (characters, not UTF-16 units).
int PhraseLength(const QString &text);

// "共%d字。" of the add-phrase dialog, for the trimmed text.
QString PhraseLengthHint(const QString &text);

enum class PhraseResult {
    Done = 0,
    TooLong = 1,     // more than kMaxPhraseLength characters
    NoSuchGroup = 2, // neither the root, "未分组" nor a phrase group
};
// The message of a refusal ("短语不能超过255个字…"), empty for Done.
QString PhraseResultMessage(PhraseResult result, const QString &text);

// Files the trimmed text as a new phrase (an empty text is a phrase too).
PhraseResult AddPhrase(Database &db, const QString &text, int groupId, qint64 *newId = nullptr);

// True when the phrase was there.
bool DeletePhrase(Database &db, qint64 id);

// Writes the phrases as GBK text, one "ID;content;GroupID" line each (null
// content empty), lines ended by CR LF, whatever the file's extension. The
// file is replaced whole or not at all. Returns the phrases written, -1 on
// failure (with *error).
int ExportPhrases(const std::vector<Phrase> &phrases, const QString &file, QString *error = nullptr);
