// Field definitions and display views: the columns a view shows, custom
// slots switched on and off, views created, ordered and deleted, and the
// current view in Config.ini.

#include "ContactsFixture.h"

#include "app/Session.h"
#include "contacts/CustomFields.h"
#include "contacts/DisplayViews.h"
#include "platform/ConfigKeys.h"

#include <QSet>
#include <QTest>

// Exercises the view functions against a database held by one shared fixture, which is set up once
// and reset before every case. MYN_CustomFields holds the field definitions and MYN_ViewInfo one
// row per view and field, with Display and DisplayOrder deciding what a view shows and where.
// Cases prepare state with plain SQL or with the functions themselves, then read it back through
// ViewColumns, ViewFields and FieldsShownInAnyView or by counting rows. The expected numbers hang
// together: 52 definitions are 20 basic fields and 32 custom slots, and the default view shows 13
// of the basic ones.
Q_DECLARE_METATYPE(CreateViewResult)

namespace {

QStringList fieldsOf(const QList<ViewColumn> &columns)
{
    QStringList fields;
    for (const ViewColumn &column : columns)
        fields << column.field;
    return fields;
}

QStringList namesOf(const QList<FieldDef> &fields)
{
    QStringList names;
    for (const FieldDef &field : fields)
        names << field.name;
    return names;
}

QStringList captionsOf(const QList<ViewFieldItem> &items)
{
    QStringList captions;
    for (const ViewFieldItem &item : items)
        captions << item.caption;
    return captions;
}

// These are the ids SaveViewOrder takes. They belong to a view's own rows, so the same field has
// another id in another view.
QList<int> idsOf(const QList<ViewFieldItem> &items)
{
    QList<int> ids;
    for (const ViewFieldItem &item : items)
        ids << item.viewRowId;
    return ids;
}

// The 13 columns of the default view in display order. Cases that switch on custom slots use
// mid(13) to get what follows them.
const QStringList kDefaultColumns{
    QStringLiteral("ClientName"),  QStringLiteral("Sex"),        QStringLiteral("MobilePhone"),
    QStringLiteral("TelPhone"),    QStringLiteral("Birthday"),   QStringLiteral("CompanyName"),
    QStringLiteral("ClientDept"),  QStringLiteral("ClientDuty"), QStringLiteral("CompanyPhone"),
    QStringLiteral("ClientEmail"), QStringLiteral("ClientQQ"),   QStringLiteral("ClientAddress"),
    QStringLiteral("Remark")};

} // namespace

class TestViews : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // Shows a custom slot in a view (Display on, placed last).
    void showSlot(const QString &view, const QString &slot)
    {
        // The slot is named by its field, so the subquery turns the name into the FieldID the view
        // row holds. Order 100 lies past the default view's 13 columns; two slots shown this way
        // share it.
        f.db.execute(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1, DisplayOrder = 100 WHERE ViewName = ? AND "
                                    "FieldID = (SELECT ID FROM MYN_CustomFields WHERE AFieldName = ?)"),
                     view, slot);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    // Qt Test runs this before every test function and again before each data row, so a row never
    // sees the views or captions an earlier one left.
    void init() { f.reset(); }

    void defaultViewColumns()
    {
        const QList<ViewColumn> columns = ViewColumns(f.db, kDefaultViewName);
        QCOMPARE(fieldsOf(columns), kDefaultColumns);
        QCOMPARE(columns.constFirst().caption, QStringLiteral("客户姓名"));
        QCOMPARE(columns.constFirst().width, 90);
        // Index 4 is Birthday in kDefaultColumns. The kind is held as a plain int, hence the cast
        // of the enum.
        QCOMPARE(columns.at(4).kind, int(FieldKind::Date));
        QCOMPARE(ViewNames(f.db), QStringList{kDefaultViewName});
    }

    void captionsTrimmed()
    {
        // The blanks go into the table as they are, so the trimming checked below happens on
        // reading.
        f.db.execute(QStringLiteral("UPDATE MYN_CustomFields SET AFieldCaption = ? WHERE AFieldName = 'Sex'"),
                     QStringLiteral("  性别 "));
        QCOMPARE(ViewColumns(f.db, kDefaultViewName).at(1).caption, QStringLiteral("性别"));
    }

    // No shown column, or no such view: the single name column of width 100.
    void noShownColumnGivesNameColumn_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("all hidden") << kDefaultViewName;
        QTest::newRow("missing view") << QStringLiteral("不存在");
    }
    void noShownColumnGivesNameColumn()
    {
        QFETCH(QString, view);
        // This hides the columns of every view, so the "missing view" row cannot pass by falling
        // back to the default view's columns.
        f.db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 0"));
        const QList<ViewColumn> columns = ViewColumns(f.db, view);
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns.constFirst().field, QStringLiteral("ClientName"));
        QCOMPARE(columns.constFirst().caption, QStringLiteral("客户姓名"));
        // Width 100 tells the stand-by column from the stored ClientName column, which
        // defaultViewColumns finds with the same caption but width 90.
        QCOMPARE(columns.constFirst().width, 100);
        // The stand-by column comes from ViewColumns alone; ViewFields still reports that nothing
        // is shown.
        QVERIFY(ViewFields(f.db, view).isEmpty());
    }

    // A definition row that names no real column never reaches a statement.
    void bogusDefinitionRowsSkipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "NoSuchColumn";
        // Valid as part of a select list, so it would run if definition names were pasted into a
        // statement unchecked.
        QTest::newRow("expression") << "ClientName, (SELECT GroupName FROM MYN_GroupInfo)";
        QTest::newRow("statement") << "ID; DROP TABLE MYN_ClientInfo";
    }
    void bogusDefinitionRowsSkipped()
    {
        QFETCH(QString, name);
        f.db.execute(QStringLiteral("UPDATE MYN_CustomFields SET AFieldName = ? WHERE AFieldName = 'Sex'"), name);
        // A name that differs from the real column in case alone must be kept, unlike the bogus
        // one, and must come back as MobilePhone.
        f.db.execute(QStringLiteral("UPDATE MYN_CustomFields SET AFieldName = 'mobilephone' WHERE AFieldName = "
                                    "'MobilePhone'"));
        QStringList expected = kDefaultColumns;
        expected.removeOne(QStringLiteral("Sex"));
        QCOMPARE(fieldsOf(ViewColumns(f.db, kDefaultViewName)), expected); // spelt as the table spells it
        QVERIFY(!namesOf(FieldDefinitions(f.db)).contains(name));
        // 52 definitions less the bogus one; the lower-case mobilephone row still counts.
        QCOMPARE(FieldDefinitions(f.db).size(), 51);
        // The lookup ignores case and outer blanks and returns the table's own spelling. For a
        // name that is no column it returns an empty string, as the next check shows.
        QCOMPARE(ClientColumn(ClientColumns(f.db), QStringLiteral(" clientname ")), QStringLiteral("ClientName"));
        QVERIFY(ClientColumn(ClientColumns(f.db), name).isEmpty());
    }

    // A custom slot switched off in the dialog disappears from the view's
    // columns and from the slots switched on.
    void customSlotSwitchedOff()
    {
        showSlot(kDefaultViewName, QStringLiteral("CustomFieldStr3"));
        showSlot(kDefaultViewName, QStringLiteral("CustomFieldDT0"));
        // Both slots have DisplayOrder 100, so this also pins how a tie comes out: Str3 before
        // DT0.
        QCOMPARE(fieldsOf(ViewColumns(f.db, kDefaultViewName)).mid(13),
                 (QStringList{QStringLiteral("CustomFieldStr3"), QStringLiteral("CustomFieldDT0")}));
        QCOMPARE(namesOf(FieldsShownInAnyView(f.db, true)),
                 (QStringList{QStringLiteral("CustomFieldStr3"), QStringLiteral("CustomFieldDT0")}));
        // With false the list is not limited to custom slots, but it does not leave them out
        // either: 13 basic fields and the 2 slots make 15.
        QCOMPARE(FieldsShownInAnyView(f.db, false).size(), 15);

        QList<CustomFieldRow> rows = LoadCustomFieldRows(f.db);
        QCOMPARE(rows.size(), 32);
        int switchedOn = 0;
        for (CustomFieldRow &row : rows) {
            QVERIFY(!row.fieldName.startsWith(QLatin1String("Client")));
            // Adds 1 for a row that is on and 0 for one that is off; the total must be the two
            // slots shown above.
            switchedOn += row.display;
            if (row.fieldName == QLatin1String("CustomFieldStr3")) {
                QCOMPARE(row.kind, int(FieldKind::Text));
                row.display = false;
                row.caption = QStringLiteral("  会员等级 ");
            }
        }
        QCOMPARE(switchedOn, 2);
        // All 32 rows go back, not just the changed one. CustomFieldDT0 stays on because its row
        // still carries display as it was loaded.
        QCOMPARE(SaveCustomFieldRows(f.db, rows), 0);

        QCOMPARE(fieldsOf(ViewColumns(f.db, kDefaultViewName)).mid(13), QStringList{QStringLiteral("CustomFieldDT0")});
        QCOMPARE(namesOf(FieldsShownInAnyView(f.db, true)), QStringList{QStringLiteral("CustomFieldDT0")});
        QCOMPARE(f.db.queryValue(QStringLiteral("SELECT AFieldCaption FROM MYN_CustomFields WHERE AFieldName = "
                                                "'CustomFieldStr3'"))
                     .toString(),
                 QStringLiteral("会员等级"));
    }

    void customFieldDialogRows()
    {
        QList<CustomFieldRow> rows = LoadCustomFieldRows(f.db);
        QCOMPARE(rows.constFirst().fieldName, QStringLiteral("CustomFieldStr0"));
        QCOMPARE(rows.constLast().fieldName, QStringLiteral("CustomFieldBL7"));
        QCOMPARE(FieldKindCaption(rows.constLast().kind), QStringLiteral("是否"));
        // 9 is not a known kind, and such a kind gets an empty caption instead of a failure.
        QCOMPARE(FieldKindCaption(9), QString());
        // A caption cleared to empty is stored as empty text, not null; a
        // basic field's caption is not changed through a custom row.
        rows[0].caption.clear();
        // Points a custom row at the definition of ClientName, so that saving it would rename a
        // basic field if the save went by fieldId alone.
        rows[1].fieldId = int(f.db.queryValue(QStringLiteral("SELECT ID FROM MYN_CustomFields WHERE AFieldName = "
                                                             "'ClientName'"))
                                  .toInt());
        rows[1].caption = QStringLiteral("名字");
        SaveCustomFieldRows(f.db, rows);
        // In SQL a null never equals '', so the count is 1 only if empty text was stored.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_CustomFields WHERE AFieldName = 'CustomFieldStr0' "
                                        "AND AFieldCaption = ''")),
                 1);
        QCOMPARE(ViewColumns(f.db, kDefaultViewName).constFirst().caption, QStringLiteral("客户姓名"));
    }

    // With two views a slot is listed once per view; the last-listed row's
    // caption is the one stored, and each row's Display belongs to its view.
    void customFieldRowsOfTwoViews()
    {
        QCOMPARE(CreateView(f.db, QStringLiteral("营销")), CreateViewResult::Created);
        QList<CustomFieldRow> rows = LoadCustomFieldRows(f.db);
        // 32 slots in each of two views.
        QCOMPARE(rows.size(), 64);
        int last = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].fieldName != QLatin1String("CustomFieldInt1"))
                continue;
            // The list position makes each caption different, so the stored text shows which of
            // the two rows won.
            rows[i].caption = QStringLiteral("积分%1").arg(i);
            rows[i].display = last < 0; // on in the first-listed view only
            last = i;
        }
        SaveCustomFieldRows(f.db, rows);
        QCOMPARE(f.db.queryValue(QStringLiteral("SELECT AFieldCaption FROM MYN_CustomFields WHERE AFieldName = "
                                                "'CustomFieldInt1'"))
                     .toString(),
                 QStringLiteral("积分%1").arg(last));
        QCOMPARE(namesOf(FieldsShownInAnyView(f.db, true)), QStringList{QStringLiteral("CustomFieldInt1")});
        // One slot was switched on in one view: the default view then shows 13 + 1 = 14, or the
        // new one 20 + 1 = 21. Which view is listed first is left open, so exactly one of the two
        // must hold.
        const bool inDefault = ViewFields(f.db, kDefaultViewName).size() == 14;
        const bool inOther = ViewFields(f.db, QStringLiteral("营销")).size() == 21;
        QVERIFY(inDefault != inOther);
    }

    // A new view shows exactly the basic columns, in definition order.
    void createView()
    {
        QCOMPARE(CreateView(f.db, QStringLiteral("  简表 ")), CreateViewResult::Created);
        QCOMPARE(ViewNames(f.db), (QStringList{kDefaultViewName, QStringLiteral("简表")}));
        // A view gets a row for every definition, shown or not. The name is looked up without
        // blanks, so it must have been trimmed before it was stored.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo WHERE ViewName = '简表'")), 52);
        const QList<FieldDef> shown = ViewFields(f.db, QStringLiteral("简表"));
        QCOMPARE(shown.size(), 20);
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY(shown.at(i).basic);
            // Strictly rising ids mean definition order and also rule out a field listed twice.
            if (i > 0)
                QVERIFY(shown.at(i - 1).id < shown.at(i).id);
        }
        // The other 52 - 20 = 32 rows exist but are hidden, ready to be switched on.
        QCOMPARE(ViewFieldItems(f.db, QStringLiteral("简表"), false).size(), 32);
        QVERIFY(ViewExists(f.db, QStringLiteral("简表")));
    }

    void createViewRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The metatype declared at the top of the file is what lets the enum travel through a test
        // data column.
        QTest::addColumn<CreateViewResult>("result");
        QTest::newRow("empty") << "   " << CreateViewResult::EmptyName;
        QTest::newRow("existing") << kDefaultViewName << CreateViewResult::Exists;
        // Equals the default view's name once trimmed, so the check for an existing name has to
        // come after trimming.
        QTest::newRow("existing, blanks") << QStringLiteral(" 默认显示列表") << CreateViewResult::Exists;
    }
    void createViewRefused()
    {
        QFETCH(QString, name);
        QFETCH(CreateViewResult, result);
        // Makes the default view differ from its initial state. A refused call that rebuilt the
        // view would bring it back from 14 columns to 13, and one that added rows would raise the
        // total above 52.
        showSlot(kDefaultViewName, QStringLiteral("CustomFieldBL0"));
        QCOMPARE(CreateView(f.db, name), result);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo")), 52);
        QCOMPARE(ViewFields(f.db, kDefaultViewName).size(), 14);
    }

    // The settings dialog's two lists, saved: hidden rows off, shown rows on
    // in list order.
    void saveViewOrder()
    {
        QCOMPARE(CreateView(f.db, QStringLiteral("电话簿")), CreateViewResult::Created);
        const QString view = QStringLiteral("电话簿");
        QList<ViewFieldItem> hidden = ViewFieldItems(f.db, view, false);
        QList<ViewFieldItem> shown = ViewFieldItems(f.db, view, true);
        QCOMPARE(shown.constFirst().caption, QStringLiteral("客户姓名"));
        // Show a custom slot first, hide Sex, swap the next two.
        const ViewFieldItem slot = hidden.takeAt(2);
        hidden.append(shown.takeAt(1));
        shown.swapItemsAt(1, 2);
        shown.prepend(slot);
        // One row moved each way, so the lists still hold 32 and 20 ids.
        SaveViewOrder(f.db, view, idsOf(hidden), idsOf(shown));

        QCOMPARE(captionsOf(ViewFieldItems(f.db, view, true)), captionsOf(shown));
        QCOMPARE(ViewFields(f.db, view).constFirst().name, QStringLiteral("CustomFieldStr2"));
        // Together with the maximum below this pins the numbering: shown rows run from 1 to the
        // length of the list, here 20.
        QCOMPARE(f.count(QStringLiteral("SELECT min(DisplayOrder) FROM MYN_ViewInfo WHERE ViewName = '电话簿' AND "
                                        "Display <> 0")),
                 1);
        QCOMPARE(f.db.queryValue(QStringLiteral("SELECT max(DisplayOrder) FROM MYN_ViewInfo WHERE ViewName = '电话簿' "
                                                "AND Display <> 0"))
                     .toInt(),
                 shown.size());
        const QList<int> hiddenNow = idsOf(ViewFieldItems(f.db, view, false));
        const QList<int> hiddenSaved = idsOf(hidden);
        // Compared as sets, because the order of the hidden rows is not part of what is saved.
        QCOMPARE(QSet<int>(hiddenNow.cbegin(), hiddenNow.cend()), QSet<int>(hiddenSaved.cbegin(), hiddenSaved.cend()));
        // The default view is not touched, and a row of another view in the
        // lists is left alone.
        QCOMPARE(fieldsOf(ViewColumns(f.db, kDefaultViewName)), kDefaultColumns);
        const QList<ViewFieldItem> other = ViewFieldItems(f.db, kDefaultViewName, true);
        SaveViewOrder(f.db, view, idsOf(other), {});
        QCOMPARE(fieldsOf(ViewColumns(f.db, kDefaultViewName)), kDefaultColumns);
        // Everything hidden: the view shows no column.
        SaveViewOrder(f.db, view, idsOf(ViewFieldItems(f.db, view, true)) + idsOf(ViewFieldItems(f.db, view, false)),
                      {});
        QVERIFY(ViewFields(f.db, view).isEmpty());
    }

    void deleteView()
    {
        QCOMPARE(CreateView(f.db, QStringLiteral("临时")), CreateViewResult::Created);
        // The default view is refused by name, even though another view exists that could take its
        // place.
        QCOMPARE(DeleteView(f.db, kDefaultViewName), DeleteViewResult::DefaultRefused);
        QCOMPARE(kDefaultViewDeleteRefused, QStringLiteral("默认显示列表不允许删除！"));
        // The name is trimmed here as in CreateView. Deleting it again gives Missing, not a second
        // Deleted.
        QCOMPARE(DeleteView(f.db, QStringLiteral(" 临时 ")), DeleteViewResult::Deleted);
        QCOMPARE(DeleteView(f.db, QStringLiteral("临时")), DeleteViewResult::Missing);
        QCOMPARE(ViewNames(f.db), QStringList{kDefaultViewName});
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo")), 52);
    }

    void sqlLookingViewNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "O'Brien";
        // Would end the string and empty the table if the name were joined into the SQL text; the
        // row counts below would then be off.
        QTest::newRow("statement") << "x'); DELETE FROM MYN_ViewInfo; --";
        QTest::newRow("or true") << "' OR '1'='1";
    }
    void sqlLookingViewNamesRoundTrip()
    {
        QFETCH(QString, name);
        QCOMPARE(CreateView(f.db, name), CreateViewResult::Created);
        QCOMPARE(ViewNames(f.db), (QStringList{kDefaultViewName, name}));
        QCOMPARE(ViewFields(f.db, name).size(), 20);
        QCOMPARE(CreateView(f.db, name), CreateViewResult::Exists);
        // Passes just the 32 hidden rows as shown and nothing as hidden. The 20 basic rows are in
        // neither list and keep their Display, so the view ends with 20 + 32 = 52.
        SaveViewOrder(f.db, name, {}, idsOf(ViewFieldItems(f.db, name, false)));
        QCOMPARE(ViewFields(f.db, name).size(), 52);
        QCOMPARE(DeleteView(f.db, name), DeleteViewResult::Deleted);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo")), 52);
    }

    void currentViewName()
    {
        QCOMPARE(ReadCurrentViewName(), kDefaultViewName);
        QVERIFY(WriteCurrentViewName(QStringLiteral("营销'视图")));
        QCOMPARE(ReadCurrentViewName(), QStringLiteral("营销'视图"));
        // One write must reach both the session's copy and the stored setting, or the running
        // program and its next start would disagree.
        QCOMPARE(Session::CurrentViewName, QStringLiteral("营销'视图"));
        QCOMPARE(Config::text(ConfigKey::ViewName), QStringLiteral("营销'视图"));
    }
};

QTEST_GUILESS_MAIN(TestViews)
#include "TestViews.moc"
