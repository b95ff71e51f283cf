#pragma once

#include "contacts/GroupTree.h"

#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <QDebug>
#include <QStringList>

// One program folder with a copy of the shipped database, opened once per
// test class (opening the keyed file costs time) and brought back to the
// shipped state between test cases with reset(): no groups, contacts or
// phrases, and the shipped definitions and views.
class ContactsFixture
{
public:
    ScratchHome home;
    Database db;

    bool setUp()
    {
        if (!OpenScratchDatabase(home, db))
            return false;
        db.exec(QStringLiteral("CREATE TEMP TABLE seed_fields AS SELECT * FROM MYN_CustomFields;"
                               "CREATE TEMP TABLE seed_views AS SELECT * FROM MYN_ViewInfo;"));
        reset();
        return true;
    }

    void reset()
    {
        db.exec(QStringLiteral("BEGIN; DELETE FROM MYN_GroupInfo; DELETE FROM MYN_ClientInfo;"
                               "DELETE FROM MYN_SmsGroup; DELETE FROM MYN_SmsLibrary;"
                               "DELETE FROM sqlite_sequence WHERE name IN "
                               "('MYN_GroupInfo', 'MYN_ClientInfo', 'MYN_SmsGroup', 'MYN_SmsLibrary');"
                               "DELETE FROM MYN_CustomFields; INSERT INTO MYN_CustomFields SELECT * FROM seed_fields;"
                               "DELETE FROM MYN_ViewInfo; INSERT INTO MYN_ViewInfo SELECT * FROM seed_views; COMMIT;"));
    }

    // A group row with a chosen ID (0 lets the database choose).
    int group(GroupTable table, const QString &name, int parentId, int id = 0)
    {
        const QString sql = QStringLiteral("INSERT INTO ") + QString::fromLatin1(groupTableInfo(table).groupTable) +
                            QStringLiteral(" (ID, GroupName, ParentID) VALUES (?, ?, ?)");
        if (id > 0)
            db.execute(sql, id, name, parentId);
        else
            db.execute(sql, nullptr, name, parentId);
        return int(db.lastInsertId());
    }
    int group(const QString &name, int parentId, int id = 0) { return group(GroupTable::Contacts, name, parentId, id); }

    // A member (contact or phrase) filed in a group.
    qint64 member(GroupTable table, int groupId, const QString &text)
    {
        if (table == GroupTable::Phrases)
            db.execute(QStringLiteral("INSERT INTO MYN_SmsLibrary (SmsContent, GroupID) VALUES (?, ?)"), text, groupId);
        else
            db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, GroupID) VALUES (?, ?)"), text, groupId);
        return db.lastInsertId();
    }
    qint64 client(int groupId, const QString &name) { return member(GroupTable::Contacts, groupId, name); }

    int count(const QString &sql) { return db.queryValue(sql).toInt(); }
    int membersIn(GroupTable table, int groupId)
    {
        return db
            .queryValue(QStringLiteral("SELECT count(*) FROM ") +
                            QString::fromLatin1(groupTableInfo(table).memberTable) +
                            QStringLiteral(" WHERE GroupID = ?"),
                        groupId)
            .toInt();
    }
};

// "name:id" of every node in tree order, with the depth as leading dots:
// "所有分组:0 .A:1 ..B:2 .未分组:-1".
inline QString TreeText(const GroupTree &tree)
{
    QStringList parts;
    for (const GroupNode &node : tree.nodes())
        parts << QString(node.depth, QLatin1Char('.')) + node.name + QLatin1Char(':') + QString::number(node.groupId);
    return parts.join(QLatin1Char(' '));
}

// Command-line arguments written as one text, separated by '|'.
inline QStringList CliArgv(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}
