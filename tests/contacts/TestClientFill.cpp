// The contact grid's fill for a group node, with and without the
// subgroups, the sort columns a user may name, and deleting contacts by ID.

#include "ContactsFixture.h"

#include "contacts/ClientQuery.h"
#include "contacts/GroupTree.h"

#include <QSet>
#include <QTest>

// Checks that a ClientFill, built from a group tree and one of its groups, selects the contacts
// that group should show. One fill object gives the SQL text, the values to bind, the rows and the
// count, and the tests hold these against each other. Groups have to be filed before LoadGroupTree
// is called, since the fill takes the subgroups from the tree it is handed. The later cases cover
// sorting, deleting, phone numbers and value texts on the same open database, which is cleared
// before each function and data row.
Q_DECLARE_METATYPE(ClientRead)

class TestClientFill : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // The names the fill selects, in ID order.
    QStringList namesOf(const ClientFill &fill)
    {
        Statement statement = fill.select(f.db, {QStringLiteral("ClientName")}, QStringLiteral("ID"));
        QStringList names;
        while (statement.step())
            names << statement.text(0);
        return names;
    }

    // 客户(1) > 北京(2) > 海淀(3); 供应商(4) without subgroups; an orphan
    // group 9 under the missing 77. One contact in each, and in 0 and -1.
    void fileContacts()
    {
        f.group(QStringLiteral("客户"), 0, 1);
        f.group(QStringLiteral("北京"), 1, 2);
        f.group(QStringLiteral("海淀"), 2, 3);
        f.group(QStringLiteral("供应商"), 0, 4);
        // The parent 77 does not exist, so this group hangs on no node. That is why c9 is absent
        // from the root's fill with children below, while asking for group 9 by its ID still finds
        // it.
        f.group(QStringLiteral("孤儿"), 77, 9);
        for (const int group : {0, 1, 2, 3, 4, 9, -1})
            f.client(group, QStringLiteral("c%1").arg(group));
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void fillForNode_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("children");
        QTest::addColumn<QString>("names");
        QTest::newRow("root only") << 0 << false << "c0";
        QTest::newRow("root with children") << 0 << true << "c0 c1 c2 c3 c4 c-1";
        QTest::newRow("group only") << 1 << false << "c1";
        QTest::newRow("group with children") << 1 << true << "c1 c2 c3";
        QTest::newRow("middle group with children") << 2 << true << "c2 c3";
        QTest::newRow("no subgroups, children asked") << 4 << true << "c4";
        QTest::newRow("ungrouped") << -1 << true << "c-1";
        QTest::newRow("orphan by ID") << 9 << true << "c9";
    }
    void fillForNode()
    {
        QFETCH(int, group);
        QFETCH(bool, children);
        QFETCH(QString, names);
        fileContacts();
        const GroupTree tree = LoadGroupTree(f.db, GroupTable::Contacts);
        const ClientFill fill = ClientFillForGroup(tree, group, children);
        QCOMPARE(namesOf(fill).join(QLatin1Char(' ')), names);
        // The expected count is the number of blanks plus one: "c1 c2 c3" has two blanks and so
        // three contacts. This works because no name contains a blank and no row expects an empty
        // result.
        QCOMPARE(int(fill.count(f.db)), int(names.count(QLatin1Char(' ')) + 1));
        // ClientFillForNode takes a position in the tree, ClientFillForGroup a group ID. The
        // orphan has no position, so the two can be compared only for groups the tree holds.
        if (tree.indexOf(group) >= 0)
            QCOMPARE(ClientFillForNode(tree, tree.indexOf(group), children).values(), fill.values());
        QCOMPARE(fill.table(), QStringLiteral("MYN_ClientInfo"));
        QCOMPARE(fill.keyColumn(), QStringLiteral("ID"));
    }

    // Keys always go through the GroupID index (it alone answers them);
    // whole rows of groups holding most contacts are read in table order.
    void readPlan_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("children");
        QTest::addColumn<ClientRead>("read");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("root with children, keys") << 0 << true << ClientRead::Keys << true;
        QTest::newRow("root with children, rows") << 0 << true << ClientRead::Rows << false;
        // Group 1 with its subgroups covers 3 of the tree's 6 nodes and still uses the index,
        // while the root with children covers all 6 and does not. A row on each side of the limit
        // catches a change in either direction.
        QTest::newRow("top group, half the tree, rows") << 1 << true << ClientRead::Rows << true;
        QTest::newRow("middle group, rows") << 2 << true << ClientRead::Rows << true;
        QTest::newRow("one group, rows") << 4 << false << ClientRead::Rows << true;
    }
    void readPlan()
    {
        QFETCH(int, group);
        QFETCH(bool, children);
        QFETCH(ClientRead, read);
        QFETCH(bool, indexed);
        fileContacts();
        const GroupTree tree = LoadGroupTree(f.db, GroupTable::Contacts);
        const ClientFill fill = ClientFillForGroup(tree, group, children);
        Statement plan = f.db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                      fill.selectSql({QStringLiteral("ClientName")}, QString(), read));
        int index = 1;
        for (const QVariant &value : fill.values())
            plan.bind(index++, value);
        QString text;
        // Column 3 of SQLite's EXPLAIN QUERY PLAN is the readable detail, which names the index
        // when a step uses one.
        while (plan.step())
            text += plan.text(3) + QLatin1Char('\n');
        QCOMPARE(text.contains(QLatin1String("MYN_ClientInfo_GroupID")), indexed);
        // Both reads give the same rows.
        Statement rows = fill.select(f.db, {QStringLiteral("ClientName")}, QStringLiteral("ID"), read);
        QStringList names;
        while (rows.step())
            names << rows.text(0);
        // namesOf() uses the default read, this statement the one from the data row. Both sort by
        // ID, because without a sort an index read would return the rows group by group.
        QCOMPARE(names, namesOf(fill));
    }

    // The first fill at start: the root's own contacts.
    void startupFill()
    {
        // Built from the ID alone, without a tree, so this fill can run before the groups are
        // loaded. A default-made fill has no condition and selects the whole table.
        const ClientFill fill = ClientFill::forGroup(0);
        QCOMPARE(fill.selectSql(), QStringLiteral("SELECT * FROM MYN_ClientInfo WHERE GroupID = ?"));
        QCOMPARE(fill.values(), QVariantList{0});
        QCOMPARE(ClientFill().selectSql(), QStringLiteral("SELECT * FROM MYN_ClientInfo"));
    }

    // Hundreds of groups under one node: one bound value list or, beyond the
    // engine's limit, one JSON array; both select the same rows.
    void manyGroups_data()
    {
        QTest::addColumn<int>("groups");
        QTest::newRow("200") << 200;
        QTest::newRow("3000") << 3000;
    }
    void manyGroups()
    {
        QFETCH(int, groups);
        // One transaction around the inserts; without it each of up to 6000 rows would be
        // committed on its own, which is slow.
        Transaction transaction(f.db);
        const int top = f.group(QStringLiteral("全国"), 0);
        for (int i = 0; i < groups; ++i) {
            const int id = f.group(QStringLiteral("分店%1").arg(i), top);
            f.client(id, QStringLiteral("c%1").arg(i));
        }
        f.client(-1, QStringLiteral("外"));
        transaction.commit();
        const GroupTree tree = LoadGroupTree(f.db, GroupTable::Contacts);
        const ClientFill fill = ClientFillForGroup(tree, top, true);
        QCOMPARE(int(fill.count(f.db)), groups);
        // With 200 subgroups the top group and its children make 201 IDs, few enough to bind
        // singly. With 3000 they make 3001, so the list has to travel as one value to stay under
        // this bound.
        QVERIFY(fill.values().size() <= 500);
        QCOMPARE(int(ClientFillForGroup(tree, 0, true).count(f.db)), groups + 1);
    }

    void sortColumns_data()
    {
        // An ORDER BY column cannot be bound as a parameter, so what the user types has to be
        // matched with a known column first. The answer is that column's own spelling, not the
        // typed text, and an empty text when nothing matches, which is how the expression and the
        // statement drop out.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::newRow("column of the view") << "ClientName"
                                            << "ClientName";
        QTest::newRow("other case") << "mobilephone"
                                    << "MobilePhone";
        QTest::newRow("caption of the view") << "手机号码"
                                             << "MobilePhone";
        QTest::newRow("column not in the view") << "CustomFieldInt3"
                                                << "CustomFieldInt3";
        QTest::newRow("key") << "ID"
                             << "ID";
        QTest::newRow("unknown") << "Salary"
                                 << "";
        QTest::newRow("expression") << "ClientName DESC, (SELECT 1)"
                                    << "";
        QTest::newRow("statement") << "ID; DROP TABLE MYN_ClientInfo"
                                   << "";
    }
    void sortColumns()
    {
        QFETCH(QString, text);
        QFETCH(QString, column);
        QCOMPARE(ResolveSortColumn(ClientColumns(f.db), ViewColumns(f.db, kDefaultViewName), text), column);
    }

    // The expected IDs rely on reset() restarting the counter: 王 is 1, 李 2, 张 3, 李 4. Sorting by
    // code point would give 张, 李, 王, or 3 2 4 1, so the order 2 4 1 3 proves the pinyin sort.
    // Descending is 3 1 2 4 and not the plain reverse 3 1 4 2, because the ID stays the ascending
    // second key.
    void sortFlips()
    {
        for (const QString &name :
             {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("李")})
            f.client(0, name);
        auto order = [&](bool descending) {
            Statement statement = ClientFill::forGroup(0).select(f.db, {QStringLiteral("ID")},
                                                                 SortClause(QStringLiteral("ClientName"), descending));
            QList<qint64> ids;
            while (statement.step())
                ids << statement.integer(0);
            return ids;
        };
        // By pinyin (li, wang, zhang); the two 李 stay in ID order both ways.
        QCOMPARE(order(false), (QList<qint64>{2, 4, 1, 3}));
        QCOMPARE(order(true), (QList<qint64>{3, 1, 2, 4}));
    }

    void deleteClients()
    {
        QList<qint64> ids;
        for (int i = 0; i < 50; ++i)
            ids << f.client(i % 3, QStringLiteral("c%1").arg(i));
        // Takes the contacts at positions 10 to 34 and one ID that does not exist. The result
        // counts rows really deleted, so it is 25 and not 26, and 10 + 15 contacts remain.
        const QList<qint64> doomed = ids.mid(10, 25) + QList<qint64>{999999};
        QCOMPARE(DeleteClients(f.db, doomed), 25);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 25);
        for (const qint64 id : ids.mid(0, 10) + ids.mid(35))
            QCOMPARE(f.db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE ID = ?"), id).toInt(),
                     1);
        QCOMPARE(DeleteClients(f.db, {}), 0);
    }

    void mobilePhonesFollowTheIds()
    {
        const qint64 a = f.client(0, QStringLiteral("a"));
        const qint64 b = f.client(0, QStringLiteral("b"));
        const qint64 none = f.client(0, QStringLiteral("none"));
        f.db.execute(QStringLiteral("UPDATE MYN_ClientInfo SET MobilePhone = ? WHERE ID = ?"), QStringLiteral("1"), a);
        f.db.execute(QStringLiteral("UPDATE MYN_ClientInfo SET MobilePhone = ? WHERE ID = ?"), QStringLiteral(" 2"), b);
        f.db.execute(QStringLiteral("UPDATE MYN_ClientInfo SET MobilePhone = NULL WHERE ID = ?"), none);
        // In the order asked, a null and a missing contact left out, texts as stored.
        QCOMPARE(ClientMobilePhones(f.db, {b, none, 999999, a, b}),
                 (QStringList{QStringLiteral(" 2"), QStringLiteral("1"), QStringLiteral(" 2")}));
        QVERIFY(ClientMobilePhones(f.db, {}).isEmpty());
        // A long list is read in one pass over the table, with the same answer.
        std::vector<qint64> many(60000, 999999);
        // b comes before a in the list but after it in the table, since a was inserted first. The
        // expected answer starts with b's number, so a read in table order still has to put the
        // numbers back into list order.
        many[7] = b;
        many[59999] = a;
        QCOMPARE(ClientMobilePhones(f.db, many), (QStringList{QStringLiteral(" 2"), QStringLiteral("1")}));
    }

    void valueTexts_data()
    {
        // The same function serves the different kinds of column, and the kind decides how a value
        // reads: 0 is text, 1 a number, 2 a date, 3 yes or no. The date 1980-5-1 is padded to
        // 1980-05-01, and -1 counts as yes just as a stored 1 would not be needed for it.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("text trimmed") << QVariant(QStringLiteral("  张三 ")) << 0 << "张三";
        QTest::newRow("null") << QVariant() << 2 << "";
        QTest::newRow("number") << QVariant(qint64(42)) << 1 << "42";
        QTest::newRow("date") << QVariant(QStringLiteral("1980-5-1")) << 2 << "1980-05-01";
        QTest::newRow("yes") << QVariant(qint64(-1)) << 3 << "是";
        QTest::newRow("no") << QVariant(qint64(0)) << 3 << "否";
    }
    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(ClientValueText(value, kind), text);
    }
};

// No widgets are involved, so the test runs without a display.
QTEST_GUILESS_MAIN(TestClientFill)
#include "TestClientFill.moc"
