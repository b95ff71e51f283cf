// Group trees built from damaged tables, and the add / delete / empty
// operations with their refusals, on both group tables.

#include "ContactsFixture.h"

#include "contacts/GroupOperations.h"
#include "contacts/GroupTree.h"

#include <QTest>

// Turns group rows into trees and adds, deletes and empties groups by calling the functions
// directly, without starting the program. The database tests insert rows through the fixture f,
// run an operation and then load the tree again or count rows, so the stored state is checked as
// well as the returned result. init() resets the tables before each data row, which is why literal
// IDs starting at 1 can be expected. The enums are registered as metatypes so that test data
// columns can carry them from the _data functions to the tests.
Q_DECLARE_METATYPE(GroupTable)
Q_DECLARE_METATYPE(GroupResult)
Q_DECLARE_METATYPE(MemberAction)

class TestGroups : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // Shared body for _data functions: one row per table, so the test runs once on contact groups
    // and once on phrase groups.
    static void bothTables()
    {
        QTest::addColumn<GroupTable>("table");
        QTest::newRow("contact groups") << GroupTable::Contacts;
        QTest::newRow("phrase groups") << GroupTable::Phrases;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void emptyTableGivesRootAndUngrouped_data() { bothTables(); }
    void emptyTableGivesRootAndUngrouped()
    {
        QFETCH(GroupTable, table);
        const GroupTree tree = LoadGroupTree(f.db, table);
        // TreeText writes one dot per level, then the name and the ID, with the nodes in tree
        // order. Root and 未分组 exist without any stored row.
        QCOMPARE(TreeText(tree), QStringLiteral("所有分组:0 .未分组:-1"));
        QCOMPARE(tree.node(0).imageIndex(), 0);
        QCOMPARE(tree.node(1).imageIndex(), 1);
        // Children are node indexes, not group IDs: 1 is the position of 未分组, whose ID is -1.
        // CollectChildGroupIDs in the next check returns IDs.
        QCOMPARE(tree.node(0).children, std::vector<int>{1});
        QCOMPARE(CollectChildGroupIDs(tree, 0), (QList<int>{0, -1}));
    }

    void groupsDepthFirstInTableOrder()
    {
        // The name is stored with blanks around it, but the expected tree text has it without
        // them.
        const int a = f.group(QStringLiteral(" 客户 "), 0);
        const int b = f.group(QStringLiteral("供应商"), 0);
        const int a1 = f.group(QStringLiteral("北京"), a);
        f.group(QStringLiteral("海淀"), a1);
        f.group(QStringLiteral("上海"), a);
        f.group(QStringLiteral("广州"), b);
        const GroupTree tree = LoadGroupTree(f.db, GroupTable::Contacts);
        // Depth first differs from ID order here: 供应商 has ID 2 but follows the whole 客户 branch
        // with 3, 4 and 5. Siblings keep table order, and 未分组 closes the list.
        QCOMPARE(TreeText(tree), QStringLiteral("所有分组:0 .客户:1 ..北京:3 ...海淀:4 ..上海:5 .供应商:2 ..广州:6 "
                                                ".未分组:-1"));
        // Starts at 1 because the root has no parent to compare with.
        for (int i = 1; i < tree.size(); ++i) {
            const GroupNode &node = tree.node(i);
            QCOMPARE(node.depth, tree.node(node.parent).depth + 1);
            // The parent link and the parent's child list describe the same edge and must agree.
            QVERIFY(std::find(tree.node(node.parent).children.begin(), tree.node(node.parent).children.end(), i) !=
                    tree.node(node.parent).children.end());
            QCOMPARE(node.imageIndex(), node.groupId == -1 ? 1 : 2);
        }
        // indexOf goes from group ID to node index: 北京 has ID 3 but is at index 2, after the root
        // and 客户.
        QCOMPARE(tree.indexOf(a1), 2);
        // As an argument -1 is the ID of 未分组, found at the last index. As a result, in the next
        // check, -1 means that there is no such group.
        QCOMPARE(tree.indexOf(-1), tree.size() - 1);
        QCOMPARE(tree.indexOf(999), -1);
        // The starting group is included, then its whole subtree in tree order, not just the
        // direct children. A group without subgroups gives itself alone.
        QCOMPARE(CollectChildGroupIDs(tree, tree.indexOf(a)), (QList<int>{1, 3, 4, 5}));
        QCOMPARE(CollectChildGroupIDs(tree, 0), (QList<int>{0, 1, 3, 4, 5, 2, 6, -1}));
        QCOMPARE(CollectChildGroupIDs(tree, tree.indexOf(6)), QList<int>{6});
    }

    // Orphans and cycles are left out with everything below them; the rest
    // of the tree is built as usual.
    void damagedParentsLeftOut_data()
    {
        QTest::addColumn<QString>("rows"); // id:parent,...
        QTest::addColumn<QString>("tree");
        // Parent 77 does not exist, so group 2 is dropped, and group 3 with it although its own
        // parent row is present.
        QTest::newRow("orphan") << "1:0,2:77,3:2"
                                << "所有分组:0 .g1:1 .未分组:-1";
        // Groups 2 and 3 are each other's parent. Group 4 is not part of the cycle but hangs below
        // it, so it cannot be reached from the root either.
        QTest::newRow("two-cycle") << "1:0,2:3,3:2,4:3"
                                   << "所有分组:0 .g1:1 .未分组:-1";
        QTest::newRow("self parent") << "1:1,2:0"
                                     << "所有分组:0 .g2:2 .未分组:-1";
        // Following the parents gives 2, 4, 3 and 2 again. Group 5 sits under the intact group 1
        // and stays.
        QTest::newRow("long cycle") << "1:0,2:4,3:2,4:3,5:1"
                                    << "所有分组:0 .g1:1 ..g5:5 .未分组:-1";
        // 未分组 is a node of the tree, yet a group that names it as parent is not shown below it.
        QTest::newRow("parent -1") << "1:-1,2:0"
                                   << "所有分组:0 .g2:2 .未分组:-1";
    }
    void damagedParentsLeftOut()
    {
        QFETCH(QString, rows);
        QFETCH(QString, tree);
        for (const QString &row : rows.split(QLatin1Char(','))) {
            // A part such as "3:2" means ID 3 with parent 2. The parent need not exist when the
            // row is inserted, which lets the damaged tables be built.
            const int id = row.section(QLatin1Char(':'), 0, 0).toInt();
            f.group(QStringLiteral("g%1").arg(id), row.section(QLatin1Char(':'), 1, 1).toInt(), id);
        }
        QCOMPARE(TreeText(LoadGroupTree(f.db, GroupTable::Contacts)), tree);
    }

    void nullParentLeftOut()
    {
        f.group(QStringLiteral("a"), 0);
        // The NULL must not be read as 0. Otherwise b would appear directly under the root.
        f.db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo (GroupName, ParentID) VALUES (?, NULL)"),
                     QStringLiteral("b"));
        QCOMPARE(TreeText(LoadGroupTree(f.db, GroupTable::Contacts)), QStringLiteral("所有分组:0 .a:1 .未分组:-1"));
    }

    // A deep chain and a large cycle are built without recursion.
    void deepChainAndLargeCycle()
    {
        const int depth = 100000;
        std::vector<GroupTree::Row> rows;
        // Group 1 hangs from the root and each further one from its predecessor, so the chain is
        // as deep as it is long.
        for (int id = 1; id <= depth; ++id)
            rows.push_back({id, QStringLiteral("g"), id - 1});
        // The IDs 100001 to 200000 each point to the next one, and the last points back to 100001.
        for (int id = depth + 1; id <= 2 * depth; ++id) // a cycle apart from the root
            rows.push_back({id, QStringLiteral("c"), id == 2 * depth ? depth + 1 : id + 1});
        const GroupTree tree = GroupTree::fromRows(rows);
        // The 100000 chain groups plus the root and 未分组. The 100000 rows of the cycle are not
        // counted.
        QCOMPARE(tree.size(), depth + 2);
        // Along a single chain the node index equals the depth, so the deepest group is at index
        // 100000.
        QCOMPARE(tree.node(depth).depth, depth);
        // subtreeEnd is one past the last node of a subtree, so for the root it equals the tree
        // size.
        QCOMPARE(tree.node(0).subtreeEnd, depth + 2);
        // From the first chain group the collection takes in the whole chain but neither the root
        // nor 未分组.
        QCOMPARE(CollectChildGroupIDs(tree, 1).size(), depth);
    }

    void addGroup_data()
    {
        QTest::addColumn<GroupTable>("table");
        QTest::addColumn<int>("parent"); // 1 = the existing group "家人"
        QTest::addColumn<QString>("name");
        QTest::addColumn<GroupResult>("result");
        for (const GroupTable table : {GroupTable::Contacts, GroupTable::Phrases}) {
            const char *t = table == GroupTable::Contacts ? "contacts" : "phrases";
            // newRow returns a reference, which a lambda with a deduced return type would turn
            // into a copy, and QTestData cannot be copied. So the address is returned and
            // dereferenced at each call. The table name in front keeps the row names distinct.
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(QString::fromLatin1(t) + QLatin1Char(' ') + QLatin1String(name)));
            };
            *row("under the root") << table << 0 << "同事" << GroupResult::Done;
            *row("under a group") << table << 1 << "表亲" << GroupResult::Done;
            *row("name with blanks kept") << table << 0 << " 同事 " << GroupResult::Done;
            *row("under ungrouped") << table << -1 << "同事" << GroupResult::NoSuchParent;
            *row("under a missing group") << table << 42 << "同事" << GroupResult::NoSuchParent;
            *row("empty name") << table << 0 << "" << GroupResult::EmptyName;
            *row("same name as a subgroup") << table << 0 << "堂兄" << GroupResult::SameName;
            *row("same name elsewhere") << table << 1 << "家人" << GroupResult::SameName;
            *row("same name other case") << table << 0 << "vip" << GroupResult::SameName;
        }
    }
    void addGroup()
    {
        QFETCH(GroupTable, table);
        QFETCH(int, parent);
        QFETCH(QString, name);
        QFETCH(GroupResult, result);
        // The parent column of the data rows relies on this group having ID 1.
        QCOMPARE(f.group(table, QStringLiteral("家人"), 0), 1);
        f.group(table, QStringLiteral("堂兄"), 1);
        // VIP and 堂兄 sit below 家人, so the rows that try these names under the root show that a
        // name must be unique in the whole tree, whatever its letter case.
        f.group(table, QStringLiteral("VIP"), 1);
        const QString before = TreeText(LoadGroupTree(f.db, table));

        // The check must give the same answer as the operation and store nothing. Had it added the
        // group, the AddGroup call below would return SameName instead of Done.
        QCOMPARE(CheckAddGroup(f.db, table, parent, name), result);
        int id = 0;
        QCOMPARE(AddGroup(f.db, table, parent, name, &id), result);
        const GroupTree tree = LoadGroupTree(f.db, table);
        if (result != GroupResult::Done) {
            QCOMPARE(TreeText(tree), before);
            return;
        }
        // The fixture groups take IDs 1 to 3, so a larger one belongs to the new group.
        QVERIFY(id > 3);
        const int index = tree.indexOf(id);
        // 0 would be the root and -1 not found, so a positive index means a real group.
        QVERIFY(index > 0);
        // node.parent is an index into the tree and has to be turned into a group ID before
        // comparing.
        QCOMPARE(tree.node(tree.node(index).parent).groupId, parent);
        // The name is read straight from the table to see that the blanks of " 同事 " are stored. A
        // table name cannot be a bound parameter, so it is joined into the text from
        // groupTableInfo, while the ID is bound.
        QCOMPARE(f.db.queryValue(QStringLiteral("SELECT GroupName FROM ") +
                                     QString::fromLatin1(groupTableInfo(table).groupTable) +
                                     QStringLiteral(" WHERE ID = ?"),
                                 id)
                     .toString(),
                 name);
        // A second add of the same name is refused, and for the row with blanks this shows that
        // they do not hide the match.
        QCOMPARE(AddGroup(f.db, table, parent, name), GroupResult::SameName);
    }

    void refusalMessages()
    {
        // The message for SameName does not mention a group, so an empty name is enough.
        // HasSubgroups puts the given name into its text.
        QCOMPARE(GroupResultMessage(GroupTable::Contacts, GroupResult::SameName, QString()),
                 QStringLiteral("存在同名分组，请重新输入！"));
        QCOMPARE(GroupResultMessage(GroupTable::Contacts, GroupResult::HasSubgroups, QStringLiteral("客户")),
                 QStringLiteral("【客户】分组下有子分组，请先删除子分组！"));
        QCOMPARE(DeleteMembersQuestion(GroupTable::Contacts, QStringLiteral("客户")),
                 QStringLiteral("【客户】分组下有客户信息，是否一起删除？"));
        // The table decides the wording: phrases are called 短语, contacts 客户信息.
        QCOMPARE(DeleteMembersQuestion(GroupTable::Phrases, QStringLiteral("问候")),
                 QStringLiteral("【问候】分组下有短语，是否一起删除？"));
        QCOMPARE(AddGroupQuestion(QStringLiteral("客户")), QStringLiteral("是否确定添加分组【客户】？"));
        QCOMPARE(DeleteGroupQuestion(QStringLiteral("客户")), QStringLiteral("是否确定删除分组【客户】？"));
    }

    void deleteRefused_data()
    {
        QTest::addColumn<GroupTable>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<GroupResult>("result");
        QTest::newRow("root") << GroupTable::Contacts << 0 << GroupResult::FixedGroup;
        QTest::newRow("ungrouped") << GroupTable::Contacts << -1 << GroupResult::FixedGroup;
        QTest::newRow("missing") << GroupTable::Contacts << 99 << GroupResult::NoSuchGroup;
        // Group 1 has no members, so the refusal comes from subgroup 2 alone.
        QTest::newRow("with subgroups, no members") << GroupTable::Contacts << 1 << GroupResult::HasSubgroups;
        QTest::newRow("phrases: with subgroups") << GroupTable::Phrases << 1 << GroupResult::HasSubgroups;
    }
    void deleteRefused()
    {
        QFETCH(GroupTable, table);
        QFETCH(int, id);
        QFETCH(GroupResult, result);
        f.group(table, QStringLiteral("上级"), 0, 1);
        f.group(table, QStringLiteral("下级"), 1, 2);
        f.member(table, 2, QStringLiteral("成员"));
        f.member(table, -1, QStringLiteral("未分组成员"));
        QCOMPARE(CheckDeleteGroup(f.db, table, id), result);
        // The choice about members cannot override these refusals. The calls run one after another
        // on the same rows, so the state checked below is what remains after all three.
        for (const MemberAction action : {MemberAction::Refuse, MemberAction::Delete, MemberAction::Ungroup})
            QCOMPARE(DeleteGroup(f.db, table, id, action), result);
        QCOMPARE(TreeText(LoadGroupTree(f.db, table)), QStringLiteral("所有分组:0 .上级:1 ..下级:2 .未分组:-1"));
        // Both members inserted above must still be in their own groups, since a refusal may not
        // delete or move them first.
        QCOMPARE(f.membersIn(table, 2), 1);
        QCOMPARE(f.membersIn(table, -1), 1);
    }

    // The members question: Yes deletes them, No makes them ungrouped,
    // Cancel (nothing chosen) leaves group and members alone.
    void deleteWithMembers_data()
    {
        QTest::addColumn<GroupTable>("table");
        QTest::addColumn<MemberAction>("action");
        QTest::addColumn<GroupResult>("result");
        QTest::addColumn<int>("left");      // members of the group afterwards
        QTest::addColumn<int>("ungrouped"); // members of -1 afterwards
        for (const GroupTable table : {GroupTable::Contacts, GroupTable::Phrases}) {
            const QString t = table == GroupTable::Contacts ? QStringLiteral("contacts ") : QStringLiteral("phrases ");
            QTest::newRow(qPrintable(t + QStringLiteral("yes")))
                << table << MemberAction::Delete << GroupResult::Done << 0 << 1;
            // The three members of the deleted group join the one already in -1, which makes 4.
            QTest::newRow(qPrintable(t + QStringLiteral("no")))
                << table << MemberAction::Ungroup << GroupResult::Done << 0 << 4;
            // Refuse leaves 3 members in the group and 1 in -1, exactly as inserted.
            QTest::newRow(qPrintable(t + QStringLiteral("cancel")))
                << table << MemberAction::Refuse << GroupResult::HasMembers << 3 << 1;
        }
    }
    void deleteWithMembers()
    {
        QFETCH(GroupTable, table);
        QFETCH(MemberAction, action);
        QFETCH(GroupResult, result);
        QFETCH(int, left);
        QFETCH(int, ungrouped);
        const int doomed = f.group(table, QStringLiteral("旧客户"), 0);
        // The second group, and the root member below, are there to show that neighbours are not
        // touched.
        const int other = f.group(table, QStringLiteral("新客户"), 0);
        for (int i = 0; i < 3; ++i)
            f.member(table, doomed, QStringLiteral("成员%1").arg(i));
        f.member(table, other, QStringLiteral("别组成员"));
        f.member(table, -1, QStringLiteral("未分组成员"));
        f.member(table, 0, QStringLiteral("根成员"));

        // The check returns HasMembers even where the deletion then succeeds, because it is not
        // told what to do with the members. A caller can take this as the moment to ask.
        QCOMPARE(CheckDeleteGroup(f.db, table, doomed), GroupResult::HasMembers);
        QCOMPARE(DeleteGroup(f.db, table, doomed, action), result);
        QCOMPARE(f.membersIn(table, doomed), left);
        QCOMPARE(f.membersIn(table, kUngroupedGroupId), ungrouped);
        QCOMPARE(f.membersIn(table, other), 1);
        QCOMPARE(f.membersIn(table, 0), 1);
        // The group must be gone after Done and still present after a refusal. Any stored group
        // has an index above 0, a deleted one gives -1.
        QCOMPARE(LoadGroupTree(f.db, table).indexOf(doomed) > 0, result != GroupResult::Done);
    }

    void deleteWithoutMembers()
    {
        const int parent = f.group(QStringLiteral("上级"), 0);
        const int child = f.group(QStringLiteral("下级"), parent);
        QCOMPARE(CheckDeleteGroup(f.db, GroupTable::Contacts, child), GroupResult::Done);
        // Refuse applies just to groups with members. An empty one is deleted with it.
        QCOMPARE(DeleteGroup(f.db, GroupTable::Contacts, child, MemberAction::Refuse), GroupResult::Done);
        // Without its subgroup the parent goes too.
        QCOMPARE(DeleteGroup(f.db, GroupTable::Contacts, parent, MemberAction::Refuse), GroupResult::Done);
        // The order of the two deletions matters: with the child still there, the parent would be
        // refused with HasSubgroups.
        QCOMPARE(TreeText(LoadGroupTree(f.db, GroupTable::Contacts)), QStringLiteral("所有分组:0 .未分组:-1"));
    }

    void emptyGroup_data()
    {
        QTest::addColumn<GroupTable>("table");
        QTest::addColumn<int>("id"); // 1 parent, 2 its child
        QTest::addColumn<GroupResult>("result");
        QTest::addColumn<int>("deleted");
        QTest::newRow("ungrouped") << GroupTable::Contacts << -1 << GroupResult::Done << 2;
        // Just the group's own 3 members are deleted. The 4 in its subgroup stay.
        QTest::newRow("group, subgroup kept") << GroupTable::Contacts << 1 << GroupResult::Done << 3;
        // The root holds one member of its own, so this is a refusal and not an empty result.
        QTest::newRow("root refused") << GroupTable::Contacts << 0 << GroupResult::FixedGroup << 0;
        QTest::newRow("phrases: ungrouped") << GroupTable::Phrases << -1 << GroupResult::Done << 2;
    }
    void emptyGroup()
    {
        QFETCH(GroupTable, table);
        QFETCH(int, id);
        QFETCH(GroupResult, result);
        QFETCH(int, deleted);
        f.group(table, QStringLiteral("上级"), 0, 1);
        f.group(table, QStringLiteral("下级"), 1, 2);
        // Maps group ID to number of members. The numbers all differ, so emptying the wrong group
        // shows up in the counts.
        const QMap<int, int> filed{{0, 1}, {1, 3}, {2, 4}, {-1, 2}};
        for (auto it = filed.cbegin(); it != filed.cend(); ++it)
            for (int i = 0; i < it.value(); ++i)
                f.member(table, it.key(), QStringLiteral("成员"));
        // Starts at -1, a value no row expects, so an operation that succeeds without setting the
        // count is noticed.
        int count = -1;
        QCOMPARE(EmptyGroup(f.db, table, id, &count), result);
        if (result == GroupResult::Done)
            QCOMPARE(count, deleted);
        // The condition covers the whole expression: 0 is expected for the emptied group after
        // Done, and the original number for every other group or after a refusal.
        for (auto it = filed.cbegin(); it != filed.cend(); ++it)
            QCOMPARE(f.membersIn(table, it.key()), it.key() == id && result == GroupResult::Done ? 0 : it.value());
        // Root, 上级, 下级 and 未分组.
        QCOMPARE(LoadGroupTree(f.db, table).size(), 4); // groups are not touched
    }

    // Names that look like SQL are stored and found as the text they are.
    void sqlLookingNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "O'Brien";
        // Joined into the SQL text, this name would close the string and drop the table, which is
        // why the test later asks whether the table still exists.
        QTest::newRow("statement") << "x'); DROP TABLE MYN_ClientInfo; --";
        QTest::newRow("or true") << "' OR '1'='1";
        QTest::newRow("double quote") << "\"客户\"";
    }
    void sqlLookingNamesRoundTrip()
    {
        QFETCH(QString, name);
        // A second group that must outlive the deletion at the end. If the name "' OR '1'='1"
        // acted as a condition, this group could go too.
        f.group(QStringLiteral("x"), 0);
        int id = 0;
        QCOMPARE(AddGroup(f.db, GroupTable::Contacts, 0, name, &id), GroupResult::Done);
        // Finding the name again uses the comparison path, so the quotes must come through there
        // as well as in the insert.
        QCOMPARE(AddGroup(f.db, GroupTable::Contacts, 0, name), GroupResult::SameName);
        const GroupTree tree = LoadGroupTree(f.db, GroupTable::Contacts);
        QCOMPARE(tree.node(tree.indexOf(id)).name, name);
        QCOMPARE(tree.size(), 4);
        QVERIFY(f.db.tableExists(QStringLiteral("MYN_ClientInfo")));
        // The member makes the deletion go through the step that removes contacts, not just the
        // one that removes the group.
        f.client(id, QStringLiteral("成员"));
        QCOMPARE(DeleteGroup(f.db, GroupTable::Contacts, id, MemberAction::Delete), GroupResult::Done);
        // Just the group x is left.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_GroupInfo")), 1);
    }

    // A name the phrase table cannot hold (longer than 20 characters) is
    // refused before the insert and leaves nothing behind.
    void refusedInsertLeavesNothing()
    {
        // 21 characters are one more than the phrase table allows.
        QCOMPARE(AddGroup(f.db, GroupTable::Phrases, 0, QString(21, QLatin1Char('x'))), GroupResult::NameTooLong);
        // A transaction left open would take in whatever is run next on this connection.
        QVERIFY(!f.db.inTransaction());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsGroup")), 0);
    }
};

QTEST_GUILESS_MAIN(TestGroups)
#include "TestGroups.moc"
