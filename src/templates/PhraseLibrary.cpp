#include "templates/PhraseLibrary.h"

#include "contacts/GroupTree.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "sending/SplitPages.h"

#include <QSaveFile>

std::vector<Phrase> PhrasesOfGroup(Database &db, int groupId)
{
    std::vector<Phrase> phrases;
    Statement query =
        db.prepare(QStringLiteral("SELECT ID, SmsContent, GroupID FROM MYN_SmsLibrary WHERE GroupID = ? ORDER BY ID"));
    query.bind(1, groupId);
    while (query.step())
        phrases.push_back({query.integer(0), query.text(1), int(query.integer(2))});
    return phrases;
}

int PhraseLength(const QString &text)
{
    return int(CharacterCount(text));
}

QString PhraseLengthHint(const QString &text)
{
    return QStringLiteral("共%1字。").arg(PhraseLength(text.trimmed()));
}

QString PhraseResultMessage(PhraseResult result, const QString &text)
{
    if (result == PhraseResult::NoSuchGroup)
        return QStringLiteral("没有这个短语分组！");
    if (result != PhraseResult::TooLong)
        return {};
    return QStringLiteral("短语不能超过%1个字（现在%2个字），请删减后再保存！")
        .arg(kMaxPhraseLength)
        .arg(PhraseLength(text.trimmed()));
}

PhraseResult AddPhrase(Database &db, const QString &text, int groupId, qint64 *newId)
{
    const QString content = text.trimmed();
    if (PhraseLength(content) > kMaxPhraseLength)
        return PhraseResult::TooLong;
    if (groupId != kRootGroupId && groupId != kUngroupedGroupId &&
        db.queryValue(QStringLiteral("SELECT 1 FROM MYN_SmsGroup WHERE ID = ?"), groupId).isNull())
        return PhraseResult::NoSuchGroup;
    db.execute(QStringLiteral("INSERT INTO MYN_SmsLibrary (SmsContent, GroupID) VALUES (?, ?)"), content, groupId);
    if (newId)
        *newId = db.lastInsertId();
    return PhraseResult::Done;
}

bool DeletePhrase(Database &db, qint64 id)
{
    return db.execute(QStringLiteral("DELETE FROM MYN_SmsLibrary WHERE ID = ?"), id) > 0;
}

int ExportPhrases(const std::vector<Phrase> &phrases, const QString &file, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return -1;
    }
    QString text;
    for (const Phrase &phrase : phrases)
        text += QString::number(phrase.id) + QLatin1Char(';') + phrase.content + QLatin1Char(';') +
                QString::number(phrase.groupId) + QStringLiteral("\r\n");
    out.write(TextCodec::toGbk(text));
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return -1;
    }
    return int(phrases.size());
}
