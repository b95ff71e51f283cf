// The quick search, the bulk replace, the duplicate filter and the contact
// picker's selection on a copy of the shipped database.

#include "ContactsFixture.h"

#include "contacts/BulkEdits.h"
#include "contacts/ClientPick.h"
#include "contacts/ClientSearch.h"
#include "contacts/DisplayViews.h"

#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(KeepRecord)
Q_DECLARE_METATYPE(ReplaceResult)
Q_DECLARE_METATYPE(PickResult)

namespace {

const QString kNull = QStringLiteral("<null>");

} // namespace

class TestContactTools : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // A contact with the given column values (texts; a null pointer is NULL,
    // and numbers given as text take the column's type).
    qint64 contact(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        QStringList columns, marks;
        for (const auto &value : values) {
            columns << QString::fromLatin1(value.first);
            marks << QStringLiteral("?");
        }
        Statement insert =
            f.db.prepare(QStringLiteral("INSERT INTO MYN_ClientInfo (") + columns.join(QLatin1Char(',')) +
                         QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        int index = 1;
        for (const auto &value : values) {
            if (value.second)
                insert.bind(index++, QString::fromUtf8(value.second));
            else
                insert.bindNull(index++);
        }
        insert.exec();
        return f.db.lastInsertId();
    }

    // One column of every contact in ID order, a null as "<null>".
    QStringList column(const QString &name)
    {
        Statement statement =
            f.db.prepare(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM MYN_ClientInfo ORDER BY ID"));
        QStringList values;
        while (statement.step())
            values << (statement.isNull(0) ? kNull : statement.text(0));
        return values;
    }

    QStringList namesFound(const ClientSearch &search)
    {
        Statement statement = search.select(f.db, {QStringLiteral("ClientName")});
        QStringList names;
        while (statement.step())
            names << statement.text(0);
        std::sort(names.begin(), names.end());
        return names;
    }

    // 客户(1) > 北京(2); one contact each in 1, 2, 0 and -1.
    void fileSearchContacts()
    {
        f.group(QStringLiteral("客户"), 0, 1);
        f.group(QStringLiteral("北京"), 1, 2);
        contact(
            {{"ClientName", "张三"}, {"GroupID", "1"}, {"MobilePhone", "13800138000"}, {"CompanyName", "华信科技"}});
        contact({{"ClientName", "赵六"},
                 {"GroupID", "2"},
                 {"ClientAddress", "北京市人民路1号"},
                 {"CustomFieldInt0", "777"}});
        contact(
            {{"ClientName", "王五"}, {"GroupID", "0"}, {"ClientEmail", "Wang_5@example.cn"}, {"Remark", "100%可靠"}});
        contact({{"ClientName", "李四"},
                 {"GroupID", "-1"},
                 {"CompanyWeb", "[VIP] x\\y"},
                 {"CustomFieldStr7", "东区"},
                 {"Birthday", "1990-07-07"}});
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("group"); // -2: the root (no group condition)
        QTest::addColumn<QString>("names");
        QTest::newRow("root, a name") << "张" << -2 << "张三";
        QTest::newRow("root, an address") << "北京" << -2 << "赵六";
        QTest::newRow("root, part of a number") << "8001" << -2 << "张三";
        QTest::newRow("trimmed") << "  华信 " << -2 << "张三";
        QTest::newRow("case ignored") << "WANG_5@" << -2 << "王五";
        QTest::newRow("a custom text slot") << "东区" << -2 << "李四";
        QTest::newRow("% typed is a wildcard") << "138%8000" << -2 << "张三";
        QTest::newRow("_ typed is a wildcard") << "wang_5" << -2 << "王五";
        QTest::newRow("_ alone matches every name") << "_" << -2 << "张三 李四 王五 赵六";
        QTest::newRow("% in the text") << "100%可" << -2 << "王五";
        QTest::newRow("[ is the text itself") << "[VIP]" << -2 << "李四";
        QTest::newRow("\\ is the text itself") << "x\\y" << -2 << "李四";
        QTest::newRow("a number slot is not searched") << "777" << -2 << "";
        QTest::newRow("a date is not searched") << "1990" << -2 << "";
        QTest::newRow("a quote") << "'张" << -2 << "";
        QTest::newRow("in a group") << "张" << 1 << "张三";
        QTest::newRow("subgroups not included") << "赵" << 1 << "";
        QTest::newRow("the subgroup itself") << "赵" << 2 << "赵六";
        QTest::newRow("in 未分组") << "_" << -1 << "李四";
        QTest::newRow("not in 未分组") << "张" << -1 << "";
        QTest::newRow("contacts of the root itself") << "_" << 0 << "王五";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, group);
        QFETCH(QString, names);
        fileSearchContacts();
        const std::optional<ClientSearch> search =
            ClientSearch::forText(text, group == -2 ? std::nullopt : std::optional<int>(group));
        QVERIFY(search);
        const QStringList expected = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(namesFound(*search), sorted);
        QCOMPARE(search->count(f.db), qint64(expected.size()));
    }

    void searchRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  \t ";
        QTest::newRow("the prompt") << "输入查找内容";
        QTest::newRow("the prompt with blanks") << " 输入查找内容  ";
    }
    void searchRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!ClientSearch::forText(text));
        QVERIFY(!ClientSearch::forText(text, 1));
    }

    void replace_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<ReplaceResult>("result");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("values"); // CompanyName of the four contacts, '|'-separated
        const QString before = QStringLiteral("|华信|<null>|华信");
        QTest::newRow("whole values") << "CompanyName"
                                      << "华信"
                                      << "恒达" << ReplaceResult::Done << 2 << "|恒达|<null>|恒达";
        QTest::newRow("texts trimmed") << "公司名称"
                                       << " 华信  "
                                       << "  恒达 " << ReplaceResult::Done << 2 << "|恒达|<null>|恒达";
        QTest::newRow("part of a value is no match") << "CompanyName"
                                                     << "华"
                                                     << "恒达" << ReplaceResult::Done << 0 << before;
        QTest::newRow("blanks find the empty values") << "CompanyName"
                                                      << "   "
                                                      << "无" << ReplaceResult::Done << 1 << "无|华信|<null>|华信";
        QTest::newRow("replaced with empty") << "CompanyName"
                                             << "华信"
                                             << "" << ReplaceResult::Done << 2 << "||<null>|";
        QTest::newRow("replaced with blanks") << "CompanyName"
                                              << "华信"
                                              << "   " << ReplaceResult::Done << 2 << "||<null>|";
        QTest::newRow("empty find refused") << "CompanyName"
                                            << ""
                                            << "恒达" << ReplaceResult::EmptyFind << 0 << before;
        QTest::newRow("a column not listed") << "Remark"
                                             << "华信"
                                             << "恒达" << ReplaceResult::NoSuchField << 0 << before;
        QTest::newRow("a statement as column") << "CompanyName = '' --"
                                               << "华信"
                                               << "恒达" << ReplaceResult::NoSuchField << 0 << before;
        QTest::newRow("quotes and wildcards stored as typed")
            << "CompanyName"
            << "华信"
            << "O'Brien \"100%_[x]\"; DROP TABLE MYN_ClientInfo --" << ReplaceResult::Done << 2
            << "|O'Brien \"100%_[x]\"; DROP TABLE MYN_ClientInfo --|<null>|O'Brien \"100%_[x]\"; DROP TABLE "
               "MYN_ClientInfo --";
        QTest::newRow("a statement as value") << "CompanyName"
                                              << "x' OR '1'='1"
                                              << "恒达" << ReplaceResult::Done << 0 << before;
    }
    void replace()
    {
        QFETCH(QString, field);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(ReplaceResult, result);
        QFETCH(int, changed);
        QFETCH(QString, values);
        contact({{"ClientName", "甲"}, {"CompanyName", ""}});
        contact({{"ClientName", "乙"}, {"CompanyName", "华信"}});
        contact({{"ClientName", "丙"}, {"CompanyName", nullptr}});
        contact({{"ClientName", "丁"}, {"CompanyName", "华信"}, {"GroupID", "-1"}});
        int rows = -1;
        QCOMPARE(ReplaceClientValues(f.db, field, find, with, &rows), result);
        QCOMPARE(rows, changed);
        QCOMPARE(column(QStringLiteral("CompanyName")).join(QLatin1Char('|')), values);
        QCOMPARE(column(QStringLiteral("ClientName")).join(QString()), QStringLiteral("甲乙丙丁"));
    }

    void replaceFields()
    {
        // Every entry names a real column; captions are found without their blanks.
        const QStringList columns = ClientColumns(f.db);
        QCOMPARE(ReplaceFields().size(), 9);
        for (const EditField &field : ReplaceFields())
            QCOMPARE(ClientColumn(columns, field.column), field.column);
        QCOMPARE(ReplaceColumn(QStringLiteral("QQ号码")), QStringLiteral("ClientQQ"));
        QCOMPARE(ReplaceColumn(QStringLiteral("mobilephone")), QStringLiteral("MobilePhone"));
        QCOMPARE(ReplaceColumn(QStringLiteral("Sex")), QString());
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<KeepRecord>("keep");
        QTest::addColumn<QString>("kept"); // IDs left, ' '-separated
        QTest::newRow("numbers, keep last") << "MobilePhone" << KeepRecord::Last << "4 5 6 7 8";
        QTest::newRow("numbers, keep first") << "MobilePhone" << KeepRecord::First << "1 2 4 7 8";
        QTest::newRow("empty and blank names kept") << "CompanyName" << KeepRecord::Last << "2 3 4 5 6 7 8";
        QTest::newRow("a yes/no column keeps one of each") << "CustomFieldBL0" << KeepRecord::Last << "4 8";
        QTest::newRow("a yes/no column, keep first") << "CustomFieldBL0" << KeepRecord::First << "1 4";
        QTest::newRow("letters compared without case") << "ClientEmail" << KeepRecord::First << "1 2 3 4 5 6 7";
        QTest::newRow("no duplicates") << "ClientName" << KeepRecord::Last << "1 2 3 4 5 6 7 8";
    }
    void duplicates()
    {
        QFETCH(QString, field);
        QFETCH(KeepRecord, keep);
        QFETCH(QString, kept);
        const char *const null = nullptr;
        contact({{"ClientName", "c1"}, {"MobilePhone", "13800000001"}, {"CompanyName", "华信"}});
        contact({{"ClientName", "c2"}, {"MobilePhone", "13800000002"}, {"CompanyName", ""}});
        contact({{"ClientName", "c3"}, {"MobilePhone", "13800000001"}, {"CompanyName", "  "}});
        contact({{"ClientName", "c4"}, {"MobilePhone", null}, {"CompanyName", ""}, {"CustomFieldBL0", "1"}});
        contact({{"ClientName", "c5"}, {"MobilePhone", "13800000002"}, {"CompanyName", "华信"}});
        contact({{"ClientName", "c6"}, {"MobilePhone", "13800000001"}, {"CompanyName", null}});
        contact({{"ClientName", "c7"}, {"MobilePhone", ""}, {"CompanyName", "　"}, {"ClientEmail", "Li@x.cn"}});
        contact({{"ClientName", "c8"}, {"MobilePhone", " "}, {"CompanyName", "\t"}, {"ClientEmail", "li@X.CN"}});
        const QStringList left = kept.split(QLatin1Char(' '));
        const qint64 expected = 8 - left.size();
        QCOMPARE(CountDuplicates(f.db, field, keep), expected);
        QCOMPARE(column(QStringLiteral("ID")).size(), 8); // counting deletes nothing
        QCOMPARE(DeleteDuplicates(f.db, field, keep), int(expected));
        QCOMPARE(column(QStringLiteral("ID")), left);
        QCOMPARE(CountDuplicates(f.db, field, keep), qint64(0));
    }

    void duplicateColumnChecked()
    {
        contact({{"ClientName", "a"}});
        contact({{"ClientName", "a"}});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DeleteDuplicates(f.db, QStringLiteral("ClientName) OR (1=1"), KeepRecord::Last));
        QVERIFY_THROWS_EXCEPTION(DbError, CountDuplicates(f.db, QStringLiteral("NoSuchColumn"), KeepRecord::Last));
        QCOMPARE(column(QStringLiteral("ID")).size(), 2);
        QCOMPARE(FilterColumn(f.db, QStringLiteral("ClientName; DELETE FROM MYN_ClientInfo")), QString());
        QCOMPARE(FilterColumn(f.db, QStringLiteral("Sex")), QString());
        QCOMPARE(FilterColumn(f.db, QStringLiteral("性别")), QString());
        QCOMPARE(FilterColumn(f.db, QStringLiteral("手机号码")), QStringLiteral("MobilePhone"));
        QCOMPARE(FilterColumn(f.db, QStringLiteral("customfieldbl3")), QStringLiteral("CustomFieldBL3"));
    }

    void filterFieldsOfTheView()
    {
        // The default view without Sex, in its order, dates included.
        const QList<EditField> fields = FilterFields(f.db, kDefaultViewName);
        QStringList columns;
        for (const EditField &field : fields)
            columns << field.column;
        QCOMPARE(columns.value(0), QStringLiteral("ClientName"));
        QCOMPARE(columns.value(1), QStringLiteral("MobilePhone"));
        QVERIFY(!columns.contains(QStringLiteral("Sex")));
        QVERIFY(columns.contains(QStringLiteral("Birthday")));
        QVERIFY(!columns.contains(QStringLiteral("CustomFieldBL0")));
        QCOMPARE(fields.value(0).caption, QStringLiteral("客户姓名"));
        // Another view that shows a yes/no slot offers it.
        QCOMPARE(CreateView(f.db, QStringLiteral("会员")), CreateViewResult::Created);
        f.db.execute(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1, DisplayOrder = 99 WHERE ViewName = ? AND "
                                    "FieldID = (SELECT ID FROM MYN_CustomFields WHERE AFieldName = 'CustomFieldBL0')"),
                     QStringLiteral("会员"));
        columns.clear();
        for (const EditField &field : FilterFields(f.db, QStringLiteral("会员")))
            columns << field.column;
        QCOMPARE(columns.constLast(), QStringLiteral("CustomFieldBL0"));
        QVERIFY(FilterFields(f.db, QStringLiteral("没有的列表")).isEmpty());
    }

    void pick_data()
    {
        QTest::addColumn<QString>("numbers"); // MobilePhone of each chosen contact, in record order, '|'-separated
        QTest::addColumn<PickResult>("result");
        QTest::addColumn<QString>("mobiles");
        QTest::addColumn<QString>("phones");
        QTest::newRow("split, trimmed, without repeats")
            << "13800138000| 13800138000 |03712345678|037123456789|13800138001|03712345678" << PickResult::Picked
            << "13800138000|13800138001"
            << "03712345678|037123456789";
        QTest::newRow("in record order") << "13800138001|03712345678|13800138000" << PickResult::Picked
                                         << "13800138001|13800138000"
                                         << "03712345678";
        QTest::newRow("only PHS") << "03512345678" << PickResult::Picked << ""
                                  << "03512345678";
        QTest::newRow("stored in groups, joined")
            << "138-0013-8000|13800138000|0371 2345678|138 0013 8001" << PickResult::Picked << "13800138000|13800138001"
            << "03712345678";
        QTest::newRow("no usable number")
            << "|<null>|1380013800|02112345678|138 0013 800a|138 0013 800|abc" << PickResult::NoNumbers << ""
            << "";
    }
    void pick()
    {
        QFETCH(QString, numbers);
        QFETCH(PickResult, result);
        QFETCH(QString, mobiles);
        QFETCH(QString, phones);
        // A contact not chosen, whose number must not appear.
        contact({{"ClientName", "x"}, {"MobilePhone", "13900139000"}});
        std::vector<qint64> ids;
        for (const QString &number : numbers.split(QLatin1Char('|'))) {
            const QByteArray text = number.toUtf8();
            ids.push_back(
                contact({{"ClientName", "p"}, {"MobilePhone", number == kNull ? nullptr : text.constData()}}));
        }
        ClientPick picked;
        QCOMPARE(PickClients(f.db, ids, &picked), result);
        QCOMPARE(picked.mobiles, mobiles.split(QLatin1Char('|'), Qt::SkipEmptyParts));
        QCOMPARE(picked.phones, phones.split(QLatin1Char('|'), Qt::SkipEmptyParts));
        QCOMPARE(picked.clientIds, ids);
        ClientPick none;
        QCOMPARE(PickClients(f.db, {}, &none), PickResult::Nothing);
    }

    void pickAtMost500()
    {
        std::vector<qint64> ids;
        {
            Transaction transaction(f.db);
            for (int i = 0; i < 501; ++i) {
                const QByteArray number = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8();
                ids.push_back(contact({{"ClientName", "p"}, {"MobilePhone", number.constData()}}));
            }
            transaction.commit();
        }
        ClientPick picked;
        QCOMPARE(PickClients(f.db, ids, &picked), PickResult::TooMany);
        QVERIFY(!picked.hasNumbers());
        QVERIFY(picked.clientIds.empty());
        ids.pop_back();
        QCOMPARE(PickClients(f.db, ids, &picked), PickResult::Picked);
        QCOMPARE(picked.mobiles.size(), 500);
        QCOMPARE(picked.mobiles.constLast(), QStringLiteral("13800000499"));
        QCOMPARE(PickLimitWarning(), QStringLiteral("个性短信一次最多发送500条"));
    }
};

QTEST_GUILESS_MAIN(TestContactTools)
#include "TestContactTools.moc"
