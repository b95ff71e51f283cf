// The contact page of the main window through the real window, with the
// shared dialogs scripted: the group tree and its popup with their
// questions, the two radio buttons, the grid's columns, sorting, selection
// on a large result, deleting the selected contacts and sending to them.

#include "ContactsUiFixture.h"

#include "sending/ui/SendSms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

// Checks the contact page by filling the database first, then creating a ContactWindow, whose tree
// is read from it, and then triggering commands by action name or widgets by object name. Results
// are read from three sides: the grid's model, the database tables and the dialogs recorded by the
// script. Most counts derive from fillBook(), with 4 groups and 7 contacts. Answers for message
// boxes and inputs are queued before the action that asks for them.
class TestContactPage : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // 客户 (北京, 上海 below it), 供应商; contacts in each, at the root and ungrouped.
    struct Groups {
        // Database ids as returned by addGroup(). They are known only at run time, so data tables
        // can't contain them.
        int customers, beijing, shanghai, suppliers;
    };
    // Must run before the window is created. The contacts are spread as root 1, 客户 1, 北京 2, 上海 1,
    // 供应商 1 and ungrouped 1, so 客户 with its subgroups lists 4. Group 0 stands for the root and -1
    // for no group.
    Groups fillBook()
    {
        Groups g;
        g.customers = f.addGroup(QStringLiteral("客户"), 0);
        g.beijing = f.addGroup(QStringLiteral("北京"), g.customers);
        g.shanghai = f.addGroup(QStringLiteral("上海"), g.customers);
        g.suppliers = f.addGroup(QStringLiteral("供应商"), 0);
        f.addContact(0, QStringLiteral("张三"), QStringLiteral("13800138000"));
        f.addContact(g.customers, QStringLiteral("李四"), QStringLiteral("13900139000"));
        f.addContact(g.beijing, QStringLiteral("王五"), QStringLiteral("13700137000"));
        // The one number that does not start with 1. The sending tests expect it in the phones
        // list and not among the tels.
        f.addContact(g.beijing, QStringLiteral("赵六"), QStringLiteral("03712345678"));
        f.addContact(g.shanghai, QStringLiteral("钱七"), QStringLiteral("13600136000"));
        f.addContact(g.suppliers, QStringLiteral("孙八"), QStringLiteral("13500135000"));
        f.addContact(-1, QStringLiteral("周九"), QStringLiteral("13400134000"));
        return g;
    }
    // Orders by character code, not by pinyin. Where only the grid's side goes through this
    // function, the expected list must already be written in that order.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // The send window opened by a command, with the lists it was given.
    struct Sent {
        // Tells "no window came up" apart from a window that came up with both lists empty.
        bool opened = false;
        QString tels, phones;
    };
    // Triggers the command and, if a send window opens, copies its two number lists and closes it
    // again so that trigger() can return.
    Sent sendThrough(TFrmMain &window, const QString &command)
    {
        Sent sent;
        // Gone with this call when no window opened.
        QTimer look;
        // A local timer instead of QTimer::singleShot(): if the command opens nothing, the timer
        // is destroyed on return. A pending static shot would fire later and write to a Sent that
        // no longer exists.
        look.setSingleShot(true);
        connect(&look, &QTimer::timeout, this, [&] {
            if (auto *send = qobject_cast<TfrmSendSms *>(QApplication::activeModalWidget())) {
                sent.opened = true;
                sent.tels = send->tels().list().numbers().join(QLatin1Char(','));
                sent.phones = send->phones().list().numbers().join(QLatin1Char(','));
                // Numbers not sent: the window asks before it lets them go.
                if (!sent.tels.isEmpty() || !sent.phones.isEmpty())
                    DialogScript::queueMsgBoxAnswer(mrYes);
                // Has to come after the lists are read and the answer is queued. The answer is
                // queued only when there are numbers, since an unasked one would stay in the queue
                // for the next message box.
                send->reject();
            }
        });
        look.start(0);
        window.command(command)->trigger();
        return sent;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void cleanupTestCase() { f.tearDown(); }
    void init() { f.reset(); }

    void treeShowsTheGroupsUnderTheRootWithUngroupedLast()
    {
        fillBook();
        ContactWindow w;
        // The start-up sequence has not run here, so the tree is already filled when the window is
        // created.
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *root = w.tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有分组"));
        QStringList top;
        for (int i = 0; i < root->childCount(); ++i)
            top << root->child(i)->text(0);
        QCOMPARE(top, (QStringList{QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("未分组")}));
        QCOMPARE(root->child(0)->childCount(), 2);
        QVERIFY(root->child(0)->isExpanded());
        // Three distinct pictures: root, a group, "未分组".
        const qint64 rootIcon = root->icon(0).cacheKey();
        QVERIFY(!root->icon(0).isNull());
        // Copies of one icon share a cacheKey, so different keys show that the nodes were not
        // given the same icon.
        QVERIFY(root->child(0)->icon(0).cacheKey() != rootIcon);
        QVERIFY(root->child(2)->icon(0).cacheKey() != root->child(0)->icon(0).cacheKey());
    }

    // Each row names a node, the radio button to press and the contacts expected. For the root
    // with children that is all 7, the ungrouped one included; for 客户 it is its own contact plus
    // the three in its subgroups.
    void radioButtonsChooseTheListing_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("children");
        QTest::addColumn<QStringList>("names");
        const auto names = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(',')); };
        QTest::newRow("root alone") << "所有分组" << false << names("张三");
        QTest::newRow("root with children") << "所有分组" << true << names("周九,孙八,张三,李四,王五,赵六,钱七");
        QTest::newRow("group alone") << "客户" << false << names("李四");
        QTest::newRow("group with children") << "客户" << true << names("李四,王五,赵六,钱七");
        QTest::newRow("leaf with children on") << "上海" << true << names("钱七");
        QTest::newRow("ungrouped") << "未分组" << true << names("周九");
    }
    void radioButtonsChooseTheListing()
    {
        QFETCH(QString, node);
        QFETCH(bool, children);
        QFETCH(QStringList, names);
        fillBook();
        ContactWindow w;
        w.tree()->setCurrentItem(w.node(node));
        // The radio button's own click fills the grid.
        w.control<QRadioButton>(children ? "chkDisplayChildGroup" : "chkDisplayOneself")->click();
        // The order of the query is not part of this test, so both sides are sorted.
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))), sorted(names));
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共%1行记录").arg(names.size()));
    }

    // Follows a window from creation, with fixed columns and no rows, through show(), after which
    // the grid gets its first result and the default view's columns.
    void showingFillsTheRootAndTheViewList()
    {
        fillBook();
        ContactWindow w;
        // Before the start-up sequence: the five fixed columns.
        QCOMPARE(w.titles(), (QStringList{QStringLiteral("客户姓名"), QStringLiteral("手机"), QStringLiteral("电话"),
                                          QStringLiteral("公司"), QStringLiteral("生日")}));
        QCOMPARE(w.grid()->columnWidth(0), 145);
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共0行记录"));
        w.window.show();
        // The fill does not have to be finished when show() returns, so the check is repeated
        // while events are processed.
        QTRY_VERIFY(w.page->grid().hasResult());
        // The contacts of the root itself, and the default view's columns.
        QCOMPARE(w.column(QStringLiteral("ClientName")), QStringList{QStringLiteral("张三")});
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共1行记录"));
        auto *views = w.control<QComboBox>("cbbViewList");
        QCOMPARE(views->currentText(), QStringLiteral("默认显示列表"));
        QVERIFY(w.titles() != (QStringList{QStringLiteral("客户姓名"), QStringLiteral("手机"), QStringLiteral("电话"),
                                           QStringLiteral("公司"), QStringLiteral("生日")}));
        QVERIFY(w.titles().contains(QStringLiteral("客户姓名")));
        w.window.hide();
    }

    void missingCurrentViewKeepsTheFixedColumns()
    {
        // Must be set before the start-up sequence, which looks the name up in the view list. A
        // name not found selects nothing and leaves the five fixed columns, unlike building the
        // grid for a missing view, which gives the name column alone.
        Session::CurrentViewName = QStringLiteral("没有这个列表");
        ContactWindow w;
        w.window.RunStartupSequence();
        QCOMPARE(w.control<QComboBox>("cbbViewList")->currentIndex(), -1);
        QCOMPARE(w.titles().size(), 5);
        QCOMPARE(w.titles().first(), QStringLiteral("客户姓名"));
    }

    void laterWindowsArePresentAndDisabled()
    {
        ContactWindow w;
        // These three commands must be disabled and everything in the two lists below enabled.
        // Passing the name to QVERIFY2 shows which entry of the loop failed.
        for (const char *name : {"mniSendSelfhoodSms", "mniGroupSelfhoodSms", "mniSelfhood"})
            QVERIFY2(!w.window.command(QString::fromLatin1(name))->isEnabled(), name);
        for (const char *name : {"btnAddClient", "btnEditClient", "btnDelClient", "btnDisplayViewSet", "cbbViewList",
                                 "lblSelectAll", "chkDisplayChildGroup", "bsSkinMenuSpeedButton1",
                                 "btnClientInfoReplace", "bsSkinSpeedButton5", "edtSelectCon", "btnFastSelect"})
            QVERIFY2(w.control<QWidget>(name)->isEnabled(), name);
        for (const char *name : {"mniAddGroup", "mniDelGroup", "mniGroupSendSms", "mniDelClients", "mniDelete",
                                 "mniSendSms", "mniSms", "N25", "N22", "mniInsertClientInfo", "mniAdd", "mniEdit"})
            QVERIFY2(w.window.command(QString::fromLatin1(name))->isEnabled(), name);
    }

    // The columns script the dialogs and state the outcome. An empty name cancels the input, and
    // confirm holds the answer to the question that follows, if one is expected.
    void addGroup_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("name"); // empty: the input is cancelled
        QTest::addColumn<int>("confirm");  // 0: no confirmation expected
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("parent"); // -2: no group added
        QTest::newRow("at the root") << "所有分组"
                                     << "新分组" << int(mrOk)
                                     << QStringList{QStringLiteral("是否确定添加分组【新分组】？")} << 0;
        QTest::newRow("under a group") << "北京"
                                       << "朝阳" << int(mrOk)
                                       << QStringList{QStringLiteral("是否确定添加分组【朝阳】？")} << 1;
        QTest::newRow("confirmation cancelled")
            << "所有分组"
            << "新分组" << int(mrCancel) << QStringList{QStringLiteral("是否确定添加分组【新分组】？")} << -2;
        // 上海 already exists below 客户, not below 供应商. Names are therefore compared over the whole
        // tree, and the refusal comes instead of the confirmation.
        QTest::newRow("same name elsewhere")
            << "供应商"
            << "上海" << 0 << QStringList{QStringLiteral("存在同名分组，请重新输入！")} << -2;
        QTest::newRow("input cancelled") << "所有分组"
                                         << "" << 0 << QStringList() << -2;
    }
    void addGroup()
    {
        QFETCH(QString, node);
        QFETCH(QString, name);
        QFETCH(int, confirm);
        QFETCH(QStringList, shown);
        QFETCH(int, parent);
        const Groups g = fillBook();
        ContactWindow w;
        w.tree()->setCurrentItem(w.node(node));
        if (name.isEmpty())
            DialogScript::queueInputCancel();
        else
            DialogScript::queueInput(name);
        // Queued only when a question is expected, so that no answer is left over for a later
        // message box.
        if (confirm)
            DialogScript::queueMsgBoxAnswer(confirm);
        w.window.command(QStringLiteral("mniAddGroup"))->trigger();
        QCOMPARE(ContactsUiFixture::messageTexts(), shown);
        const QList<ShownDialog> inputs = DialogScript::shown(ShownDialog::Input);
        // One prompt only: after a duplicate name the command ends and does not ask for another.
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first().text, QStringLiteral("请输入分组！"));
        QCOMPARE(inputs.first().caption, QStringLiteral("提示"));
        const qint64 groups = f.count(QStringLiteral("select count(*) from MYN_GroupInfo"));
        // fillBook() made 4 groups, so 4 means that nothing was added. The remaining checks apply
        // only to rows that add a group and bring the count to 5.
        if (parent == -2) {
            QCOMPARE(groups, 4);
            return;
        }
        QCOMPARE(groups, 5);
        // The parent column is a marker and not an id: 0 is the root, while 1 stands for 北京, whose
        // real id exists only after fillBook() has run.
        const int expectedParent = parent == 0 ? 0 : g.beijing;
        QCOMPARE(f.count(QStringLiteral("select ParentID from MYN_GroupInfo where GroupName='%1'").arg(name)),
                 expectedParent);
        // The tree was rebuilt with the new node under its parent.
        QTreeWidgetItem *added = w.node(name);
        QVERIFY(added);
        QCOMPARE(added->parent()->text(0), parent == 0 ? QStringLiteral("所有分组") : QStringLiteral("北京"));
        QCOMPARE(ContactsUiFixture::messages().first().kind, int(MsgKind::Confirmation));
    }

    void addGroupUnderUngroupedAsksNothing()
    {
        fillBook();
        ContactWindow w;
        w.tree()->setCurrentItem(w.node(QStringLiteral("未分组")));
        w.window.command(QStringLiteral("mniAddGroup"))->trigger();
        // Checks all recorded dialogs, inputs included, so the command has to stop before it even
        // asks for a name.
        QVERIFY(DialogScript::shown().isEmpty());
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_GroupInfo")), 4);
    }

    // Each row lists the answers in the order the questions come, then the state afterwards,
    // starting from 4 groups and 7 contacts. Deleting 上海 with its member leaves 3 and 6; answering
    // No leaves 3 and 7, with 钱七 now under 未分组.
    void deleteGroup_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("groupsLeft");
        QTest::addColumn<QStringList>("ungrouped"); // names under "未分组" afterwards
        QTest::addColumn<int>("contactsLeft");
        const QStringList alone{QStringLiteral("周九")};
        // The refusal comes only after the confirmation. It is a plain notice with a single OK
        // button, so just one answer is queued for two boxes.
        QTest::newRow("subgroups refuse") << "客户" << QList<int>{mrOk}
                                          << QStringList{QStringLiteral("是否确定删除分组【客户】？"),
                                                         QStringLiteral("【客户】分组下有子分组，请先删除子分组！")}
                                          << 4 << alone << 7;
        QTest::newRow("first question cancelled")
            << "上海" << QList<int>{mrCancel} << QStringList{QStringLiteral("是否确定删除分组【上海】？")} << 4 << alone
            << 7;
        QTest::newRow("members deleted") << "上海" << QList<int>{mrOk, mrYes}
                                         << QStringList{QStringLiteral("是否确定删除分组【上海】？"),
                                                        QStringLiteral("【上海】分组下有客户信息，是否一起删除？")}
                                         << 3 << alone << 6;
        QTest::newRow("members ungrouped") << "上海" << QList<int>{mrOk, mrNo}
                                           << QStringList{QStringLiteral("是否确定删除分组【上海】？"),
                                                          QStringLiteral("【上海】分组下有客户信息，是否一起删除？")}
                                           << 3 << QStringList{QStringLiteral("周九"), QStringLiteral("钱七")} << 7;
        // Cancel at the second question stops the whole operation: the group stays too, although
        // its deletion was confirmed in the first.
        QTest::newRow("members question cancelled")
            << "上海" << QList<int>{mrOk, mrCancel}
            << QStringList{QStringLiteral("是否确定删除分组【上海】？"),
                           QStringLiteral("【上海】分组下有客户信息，是否一起删除？")}
            << 4 << alone << 7;
        QTest::newRow("empty group after one question")
            << "空组" << QList<int>{mrOk} << QStringList{QStringLiteral("是否确定删除分组【空组】？")} << 4 << alone
            << 7;
    }
    void deleteGroup()
    {
        QFETCH(QString, node);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, shown);
        QFETCH(int, groupsLeft);
        QFETCH(QStringList, ungrouped);
        QFETCH(int, contactsLeft);
        fillBook();
        // This group exists only for its own data row, which therefore starts with 5 groups and is
        // left with 4.
        if (node == QStringLiteral("空组"))
            f.addGroup(node, 0);
        ContactWindow w;
        w.tree()->setCurrentItem(w.node(node));
        for (int answer : answers)
            DialogScript::queueMsgBoxAnswer(answer);
        w.window.command(QStringLiteral("mniDelGroup"))->trigger();
        QCOMPARE(ContactsUiFixture::messageTexts(), shown);
        const QList<ShownDialog> boxes = ContactsUiFixture::messages();
        QCOMPARE(boxes.first().kind, int(MsgKind::Confirmation));
        QCOMPARE(boxes.first().buttons, MsgButtons::OkCancel);
        if (boxes.size() > 1) {
            QCOMPARE(boxes.at(1).kind, int(MsgKind::Information));
            // The second box is either the question about members or the notice about subgroups.
            // Only the question's text contains 客户信息, and only it offers Yes, No and Cancel.
            const bool membersQuestion = boxes.at(1).text.contains(QStringLiteral("客户信息"));
            QCOMPARE(boxes.at(1).buttons, membersQuestion ? MsgButtons::YesNoCancel : MsgButtons::OK);
        }
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_GroupInfo")), groupsLeft);
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo")), contactsLeft);
        // Selects the node and fills the grid from the database, so the comparison sees the
        // contacts as they are stored after the deletion.
        w.click(QStringLiteral("未分组"));
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))), ungrouped);
        // The tree shows what the table holds.
        const int before = node == QStringLiteral("空组") ? 5 : 4;
        // The node must still be in the tree exactly when the number of groups did not change.
        QCOMPARE(w.node(node) != nullptr, groupsLeft == before);
    }

    void fixedNodesAreNotDeleted()
    {
        fillBook();
        ContactWindow w;
        // Both nodes are tried in one go. Neither may raise a question or change the number of
        // groups.
        for (const QString &node : {QStringLiteral("所有分组"), QStringLiteral("未分组")}) {
            w.tree()->setCurrentItem(w.node(node));
            w.window.command(QStringLiteral("mniDelGroup"))->trigger();
        }
        QVERIFY(DialogScript::shown().isEmpty());
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_GroupInfo")), 4);
    }

    // Emptying removes only contacts directly in the node. 未分组 and 客户 hold one each, so 6 of 7
    // remain; at the root nothing is deleted, although 张三 is there.
    void emptyingAGroupKeepsItsSubgroups_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("contactsLeft");
        QTest::newRow("ungrouped") << "未分组" << 6;
        QTest::newRow("group with subgroups") << "客户" << 6;
        QTest::newRow("root") << "所有分组" << 7;
    }
    void emptyingAGroupKeepsItsSubgroups()
    {
        QFETCH(QString, node);
        QFETCH(int, contactsLeft);
        fillBook();
        ContactWindow w;
        w.tree()->setCurrentItem(w.node(node));
        // The listing includes the subgroups here, so 客户 shows four contacts. The command must
        // still delete only the group's own one, not everything listed.
        w.control<QRadioButton>("chkDisplayChildGroup")->setChecked(true);
        w.window.command(QStringLiteral("mniDelClients"))->trigger();
        QVERIFY(DialogScript::shown().isEmpty()); // no question
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo")), contactsLeft);
        // Nothing was deleted at the root, so the success text and the refilled grid are checked
        // only for the other two nodes.
        if (node == QStringLiteral("所有分组"))
            return;
        QCOMPARE(w.control<QLabel>("pnlDisplay")->text(), QStringLiteral("清空分组数据成功！"));
        // The grid was filled again: with the subgroups' contacts only.
        const QStringList expected =
            node == QStringLiteral("客户")
                ? QStringList{QStringLiteral("王五"), QStringLiteral("赵六"), QStringLiteral("钱七")}
                : QStringList();
        QCOMPARE(sorted(w.column(QStringLiteral("ClientName"))), expected);
    }

    // Switching views has to replace the columns while keeping the rows that were fetched, so a
    // result is loaded before the view is changed.
    void viewChangeRebuildsTheColumns()
    {
        fillBook();
        ContactWindow w;
        w.window.RunStartupSequence();
        auto *views = w.control<QComboBox>("cbbViewList");
        // A second view showing two columns, the mobile first.
        f.db().exec(QStringLiteral(
            "INSERT INTO MYN_ViewInfo(FieldID,ViewName,Display,DisplayOrder) SELECT ID,'简表',"
            "CASE AFieldName WHEN 'MobilePhone' THEN 1 WHEN 'ClientName' THEN 1 ELSE 0 END,"
            "CASE AFieldName WHEN 'MobilePhone' THEN 1 WHEN 'ClientName' THEN 2 ELSE 0 END FROM MYN_CustomFields"));
        w.window.RunStartupSequence(); // the list is read again at each start-up sequence
        QCOMPARE(views->count(), 2);
        w.click(QStringLiteral("北京"));
        // Changing the combo's index is enough: the grid rebuilds its columns from the chosen view
        // without a further call.
        views->setCurrentIndex(views->findText(QStringLiteral("简表")));
        QCOMPARE(w.titles(), (QStringList{QStringLiteral("手机号码"), QStringLiteral("客户姓名")}));
        QCOMPARE(w.grid()->columnWidth(0), 110);
        // The result stays: the same two contacts under the new columns.
        QCOMPARE(w.model().rowCount(), 2);
        // The mobile number is the first column of this view, so column 0 now gives numbers for
        // the same two contacts of 北京. They are sorted because the row order does not matter here.
        QCOMPARE(sorted(QStringList{w.model().data(w.model().index(0, 0)).toString(),
                                    w.model().data(w.model().index(1, 0)).toString()}),
                 (QStringList{QStringLiteral("03712345678"), QStringLiteral("13700137000")}));
        // A view with no shown column: the name column alone, 100 wide.
        f.db().exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display=0 WHERE ViewName='简表'"));
        // The update went straight to the database, where the grid does not notice it, so the
        // rebuild is asked for explicitly.
        w.page->grid().BuildClientGrid(QStringLiteral("简表"));
        QCOMPARE(w.titles(), QStringList{QStringLiteral("客户姓名")});
        QCOMPARE(w.grid()->columnWidth(0), 100);
    }

    // The first click on a column sorts ascending and the next one on the same column flips the
    // order. The mark in the title is checked together with the row order, and only one column
    // carries it at a time.
    void titleClickSortsAndFlips()
    {
        fillBook();
        ContactWindow w;
        w.window.RunStartupSequence();
        // Nothing is open yet: a title click does nothing.
        w.page->grid().titleClick(0);
        QVERIFY(!w.titles().join(QString()).contains(QStringLiteral("▲")));
        w.control<QRadioButton>("chkDisplayChildGroup")->setChecked(true);
        // Opens a result with all 7 contacts. The radio button was set beforehand because the fill
        // follows its state.
        w.click(QStringLiteral("所有分组"));
        const int name = w.model().columnOfField(QStringLiteral("ClientName"));
        const int mobile = w.model().columnOfField(QStringLiteral("MobilePhone"));
        QVERIFY(name >= 0 && mobile >= 0);
        // Kept while no mark is shown, so the later checks can append the expected arrow to the
        // plain caption.
        const QString nameTitle = w.model().title(name);
        const QString mobileTitle = w.model().title(mobile);

        w.grid()->horizontalHeader()->sectionClicked(mobile);
        QCOMPARE(w.model().title(mobile), mobileTitle + QStringLiteral("▲"));
        QStringList numbers = w.column(QStringLiteral("MobilePhone"));
        // Numbers are ordered as text: 03712345678 comes first because 0 sorts before 1, and
        // 13900139000 is the largest and leads when descending.
        QCOMPARE(numbers, sorted(numbers));
        QCOMPARE(numbers.first(), QStringLiteral("03712345678"));

        w.page->grid().titleClick(mobile);
        QCOMPARE(w.model().title(mobile), mobileTitle + QStringLiteral("▼"));
        QCOMPARE(w.column(QStringLiteral("MobilePhone")).first(), QStringLiteral("13900139000"));

        w.page->grid().titleClick(mobile);
        QCOMPARE(w.model().title(mobile), mobileTitle + QStringLiteral("▲"));

        // Another column starts ascending and takes the mark.
        w.page->grid().titleClick(name);
        QCOMPARE(w.model().title(name), nameTitle + QStringLiteral("▲"));
        QCOMPARE(w.model().title(mobile), mobileTitle);

        // A new fill is in query order; the mark stays until the next click,
        // which starts ascending again.
        w.click(QStringLiteral("所有分组"));
        QCOMPARE(w.model().title(name), nameTitle + QStringLiteral("▲"));
        // The fill dropped the sort but not the arrow. If the next click went by the arrow it
        // would flip to descending; it has to go by this empty text and start ascending.
        QVERIFY(w.model().sortText().isEmpty());
        w.page->grid().titleClick(name);
        QCOMPARE(w.model().title(name), nameTitle + QStringLiteral("▲"));
    }

    // Runs select all, invert, a mouse range and Ctrl+A over 200,000 rows, and compares the keys
    // the grid reports with the model's keys.
    void selectionHelpersOnALargeResult()
    {
        const int total = 200000;
        f.addContacts(0, total);
        ContactWindow w;
        w.window.RunStartupSequence();
        w.click(QStringLiteral("所有分组"));
        QCOMPARE(w.model().rowCount(), total);
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共200000行记录"));
        ClientGrid &grid = w.page->grid();

        w.control<QLabel>("lblSelectAll")->linkActivated(QStringLiteral("#"));
        QCOMPARE(grid.selectedKeys().size(), size_t(total));
        QCOMPARE(w.grid()->currentIndex().row(), 0);
        w.control<QLabel>("lblSelectReverse")->linkActivated(QStringLiteral("#"));
        // Inverting a complete selection leaves nothing selected.
        QVERIFY(grid.selectedKeys().empty());

        // Shift-click from row 10 to row 20 marks the eleven rows.
        w.window.resize(1000, 700);
        w.window.show();
        // The clicks below need real cell positions, so the window must be laid out and on the
        // screen before visualRect() is asked for them.
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.grid()->scrollTo(w.model().index(10, 0));
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.grid()->visualRect(w.model().index(10, 0)).center());
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          w.grid()->visualRect(w.model().index(20, 0)).center());
        std::vector<qint64> range = grid.selectedKeys();
        // Both ends count: rows 10 to 20 are 20 - 10 + 1 = 11 rows. The keys come in row order, as
        // the first and last one show.
        QCOMPARE(range.size(), size_t(11));
        QCOMPARE(range.front(), w.model().key(10));
        QCOMPARE(range.back(), w.model().key(20));

        // Inverting the range selects everything else.
        grid.lblSelectReverseClick();
        QCOMPARE(grid.selectedKeys().size(), size_t(total - 11));
        // Rows 0 to 9 fill positions 0 to 9 of the keys. Rows 10 to 20 are no longer selected, so
        // position 10 holds the key of row 21.
        QCOMPARE(grid.selectedKeys().at(10), w.model().key(21));
        grid.lblSelectNoClick();
        QVERIFY(grid.selectedKeys().empty());

        // Ctrl+A in the grid: as "全选".
        w.grid()->setFocus();
        QTest::keyClick(w.grid(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid.selectedKeys().size(), size_t(total));
        w.window.hide();
    }

    // Button, Del key and popup command all have to ask the same question with the contact's name.
    // The first two are cancelled, so the contact is still there and still selected for the third.
    void deletingOneContactNamesIt()
    {
        fillBook();
        ContactWindow w;
        w.click(QStringLiteral("北京"));
        // Looked up by name because the order of the two contacts in 北京 is not fixed by this test.
        const int row = w.column(QStringLiteral("ClientName")).indexOf(QStringLiteral("赵六"));
        w.grid()->selectRow(row);
        DialogScript::queueMsgBoxAnswer(mrCancel);
        w.control<QAbstractButton>("btnDelClient")->click();
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("是否确定删除客户【赵六】的所有信息？")});
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo where ClientName='赵六'")), 1);

        // Del in the grid asks the same; so does the popup's "删除".
        DialogScript::clearShown();
        DialogScript::queueMsgBoxAnswer(mrCancel);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("是否确定删除客户【赵六】的所有信息？")});
        DialogScript::clearShown();
        DialogScript::queueMsgBoxAnswer(mrOk);
        w.window.command(QStringLiteral("mniDelete"))->trigger();
        // The answer queued above is for the question; the success message that follows is a plain
        // notice.
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 (QStringList{QStringLiteral("是否确定删除客户【赵六】的所有信息？"), QStringLiteral("成功删除！")}));
        QCOMPARE(ContactsUiFixture::messages().last().kind, int(MsgKind::Information));
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo where ClientName='赵六'")), 0);
        QCOMPARE(w.column(QStringLiteral("ClientName")), QStringList{QStringLiteral("王五")});
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共1行记录"));
    }

    // Deletes a scattered selection of 10,000 rows and then all that remain, checking after each
    // step that the grid and the table agree.
    void deletingManySelectedContacts()
    {
        const int total = 50000;
        f.addContacts(0, total);
        // Belongs to another group and so is missing from the root's listing. It accounts for the
        // + 1 in the counts below and must be the only contact left at the end.
        f.addContact(1, QStringLiteral("别组"));
        ContactWindow w;
        w.click(QStringLiteral("所有分组"));
        // Every fifth row: 10 000 rows in 10 000 ranges.
        QItemSelection selection;
        std::vector<qint64> chosen;
        for (int row = 0; row < total; row += 5) {
            // Spans all columns so that complete rows are selected. The gaps of four rows keep
            // neighbouring ranges from merging.
            selection.select(w.model().index(row, 0), w.model().index(row, w.model().columnCount() - 1));
            // The key is noted before deleting, since row numbers shift afterwards and can't
            // identify a contact any more.
            chosen.push_back(w.model().key(row));
        }
        w.grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        DialogScript::queueMsgBoxAnswer(mrCancel);
        w.page->grid().btnDelClientClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("是否确定删除所选信息？")});
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo")), total + 1);

        DialogScript::clearShown();
        DialogScript::queueMsgBoxAnswer(mrOk);
        w.page->grid().btnDelClientClick();
        // With several contacts the question names none of them, and no success message follows,
        // unlike the deletion of a single one.
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("是否确定删除所选信息？")});
        // 50,001 contacts less 10,000 leave 40,001 in the table; the listing has 40,000 because it
        // lacks the one in the other group.
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo")), total + 1 - 10000);
        // A sample from the middle: position 17 is the key of row 85, which must be among those
        // deleted.
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo where ID=%1").arg(chosen.at(17))), 0);
        QCOMPARE(w.model().rowCount(), total - 10000);
        QVERIFY(w.control<QWidget>("btnDelClient")->isEnabled());
        QCOMPARE(w.control<QLabel>("pnlClientInfo")->text(), QStringLiteral("共40000行记录"));

        // After "全选" the delete removes every row of the listing, nothing else.
        w.page->grid().lblSelectAllClick();
        DialogScript::queueMsgBoxAnswer(mrOk);
        w.page->grid().btnDelClientClick();
        QCOMPARE(w.model().rowCount(), 0);
        // Select all covers the rows of the listing only, so the contact in the other group
        // survives.
        QCOMPARE(f.count(QStringLiteral("select count(*) from MYN_ClientInfo")), 1);
    }

    // The five contacts cover a mobile number, the same one with a leading blank, a landline
    // number, text that is no number, and a valid mobile that is not selected.
    void sendingFromTheGridTakesTheSelectedNumbers()
    {
        f.addContact(0, QStringLiteral("a"), QStringLiteral("13800138000"));
        f.addContact(0, QStringLiteral("b"), QStringLiteral(" 13800138000"));
        f.addContact(0, QStringLiteral("c"), QStringLiteral("03712345678"));
        f.addContact(0, QStringLiteral("d"), QStringLiteral("no"));
        f.addContact(0, QStringLiteral("e"), QStringLiteral("13900139000"));
        ContactWindow w;
        w.click(QStringLiteral("所有分组"));
        // Nothing selected: no window.
        QVERIFY(!sendThrough(w.window, QStringLiteral("mniSendSms")).opened);
        // Adds row by row to the selection. Rows 0 to 3 are expected to be a to d, so e must not
        // turn up in the lists.
        for (int row : {0, 1, 2, 3})
            w.grid()->selectionModel()->select(w.model().index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const Sent sent = sendThrough(w.window, QStringLiteral("mniSendSms"));
        QVERIFY(sent.opened);
        // a and b become one number once the blank is gone, and "no" appears in neither list.
        QCOMPARE(sent.tels, QStringLiteral("13800138000"));
        QCOMPARE(sent.phones, QStringLiteral("03712345678"));
        // The menu button's "短信" does the same.
        QCOMPARE(sendThrough(w.window, QStringLiteral("mniSms")).tels, QStringLiteral("13800138000"));
    }

    // No row is selected beforehand: the command itself has to take the whole listing of the
    // chosen node, subgroups included.
    void sendingToAGroupTakesEveryContactOfTheListing()
    {
        fillBook();
        ContactWindow w;
        w.control<QRadioButton>("chkDisplayChildGroup")->setChecked(true);
        w.tree()->setCurrentItem(w.node(QStringLiteral("客户")));
        const Sent sent = sendThrough(w.window, QStringLiteral("mniGroupSendSms"));
        QVERIFY(sent.opened);
        // Of the four contacts three have mobile numbers, checked here regardless of order. The
        // landline number of 赵六 goes to the other list.
        QCOMPARE(
            sorted(sent.tels.split(QLatin1Char(','))),
            (QStringList{QStringLiteral("13600136000"), QStringLiteral("13700137000"), QStringLiteral("13900139000")}));
        QCOMPARE(sent.phones, QStringLiteral("03712345678"));
        // The command leaves all four rows of the listing selected, including the one whose number
        // went to the phones list.
        QCOMPARE(w.page->grid().selectedKeys().size(), size_t(4));
    }
};

QTEST_MAIN(TestContactPage)
#include "TestContactPage.moc"
