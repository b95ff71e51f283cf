#include "contacts/ClientSearch.h"

#include "contacts/CustomFields.h"
#include "platform/db/Database.h"

const QStringList &SearchColumns()
{
    static const QStringList columns{QStringLiteral("ClientName"),       QStringLiteral("Sex"),
                                     QStringLiteral("ClientNationalID"), QStringLiteral("MobilePhone"),
                                     QStringLiteral("TelPhone"),         QStringLiteral("ClientQQ"),
                                     QStringLiteral("ClientMSN"),        QStringLiteral("ClientEmail"),
                                     QStringLiteral("ClientAddress"),    QStringLiteral("CompanyName"),
                                     QStringLiteral("ClientDept"),       QStringLiteral("ClientDuty"),
                                     QStringLiteral("CompanyPhone"),     QStringLiteral("CompanyFax"),
                                     QStringLiteral("CompanyEmail"),     QStringLiteral("CompanyWeb"),
                                     QStringLiteral("CompanyAddress"),   QStringLiteral("CompanyPostalCode"),
                                     QStringLiteral("Remark"),           QStringLiteral("CustomFieldStr0"),
                                     QStringLiteral("CustomFieldStr1"),  QStringLiteral("CustomFieldStr2"),
                                     QStringLiteral("CustomFieldStr3"),  QStringLiteral("CustomFieldStr4"),
                                     QStringLiteral("CustomFieldStr5"),  QStringLiteral("CustomFieldStr6"),
                                     QStringLiteral("CustomFieldStr7")};
    return columns;
}

QString SearchPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('['))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::optional<ClientSearch> ClientSearch::forText(const QString &text, std::optional<int> groupId)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || wanted == kSearchPrompt)
        return std::nullopt;
    ClientSearch search;
    search.m_pattern = SearchPattern(wanted);
    search.m_groupId = groupId;
    return search;
}

QString ClientSearch::selectSql(const QStringList &columns) const
{
    // One pattern bound once (?1) for every column.
    QStringList terms;
    for (const QString &column : SearchColumns())
        terms << QLatin1Char('(') + column + QStringLiteral(" LIKE ?1 ESCAPE '\\')");
    QString sql = QStringLiteral("SELECT ") +
                  (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + QString::fromLatin1(kClientTable) + QStringLiteral(" WHERE ");
    if (m_groupId)
        sql += QStringLiteral("(GroupID = ?2) AND ");
    return sql + QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString ClientSearch::countSql() const
{
    return selectSql({QStringLiteral("count(*)")});
}

QVariantList ClientSearch::values() const
{
    QVariantList values{m_pattern};
    if (m_groupId)
        values.append(*m_groupId);
    return values;
}

Statement ClientSearch::select(Database &db, const QStringList &columns) const
{
    Statement statement = db.prepare(selectSql(columns));
    int index = 1;
    for (const QVariant &value : values())
        statement.bind(index++, value);
    return statement;
}

qint64 ClientSearch::count(Database &db) const
{
    Statement statement = select(db, {QStringLiteral("count(*)")});
    return statement.step() ? statement.integer(0) : 0;
}
