#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;
class Statement;

// The quick search of the contact page ("快速查找"): the contacts in which a
// text occurs in any text column, in one statement over MYN_ClientInfo. The
// text reaches the statement only as a bound pattern: '%' and '_' typed by
// the user stay the engine's wildcards; '[' and '\' are taken as they are
// (so a search for "[VIP]" finds that text and never makes an invalid
// pattern).

inline const QString kSearchPrompt = QStringLiteral("输入查找内容");
inline const QString kSearchRefused = QStringLiteral("请输入查询内容！");

// The columns searched, in statement order: 19 basic text columns and the 8
// custom text slots.
const QStringList &SearchColumns();

// The LIKE pattern of a search text: "%" + text + "%", '\' and '[' escaped
// with '\'.
QString SearchPattern(const QString &text);

class ClientSearch
{
public:
    // The search for a text (trimmed), limited to one group's own contacts
    // when a group is given (a node below the root: a group, or -1 for
    // "未分组"; subgroups are not included). None for an empty text or the
    // box's prompt ("请输入查询内容！").
    static std::optional<ClientSearch> forText(const QString &text, std::optional<int> groupId = std::nullopt);

    // "SELECT <columns> FROM MYN_ClientInfo WHERE [(GroupID = ?2) AND] ((ClientName LIKE ?1 ESCAPE '\') OR ...)".
    // columns are written as given (the program's own names); empty selects *.
    QString selectSql(const QStringList &columns = {}) const;
    QString countSql() const;
    QVariantList values() const;

    // selectSql() prepared with the values bound. Throws DbError.
    Statement select(Database &db, const QStringList &columns = {}) const;
    qint64 count(Database &db) const; // throws DbError

    QString pattern() const { return m_pattern; }
    std::optional<int> groupId() const { return m_groupId; }

private:
    QString m_pattern;
    std::optional<int> m_groupId;
};
