#pragma once

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactPage.h"
#include "platform/ConfigKeys.h"
#include "platform/db/Database.h"
#include "platform/db/WindowedTableModel.h"
#include "support/ScratchHome.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// One program folder with the shipped database and the data module, with
// the shared dialogs scripted; shared by the test cases of a class (opening
// the database costs time). reset() empties the contact book between cases.
class ContactsUiFixture
{
public:
    std::unique_ptr<ScratchHome> home;
    std::unique_ptr<TDMMYN> dm;

    bool setUp()
    {
        // Nothing here talks to the gateway; a numeric address needs no lookup.
        qputenv("MOYUN_GATEWAY", "127.0.0.1:9");
        home = std::make_unique<ScratchHome>();
        DialogScript::enable();
        dm = std::make_unique<TDMMYN>();
        if (!dm->OpenDatabase())
            return false;
        // The shipped definitions and views, put back before every case.
        db().exec(QStringLiteral("CREATE TEMP TABLE SavedViews AS SELECT * FROM MYN_ViewInfo;"
                                 "CREATE TEMP TABLE SavedFields AS SELECT * FROM MYN_CustomFields;"));
        return true;
    }
    void tearDown()
    {
        dm.reset();
        DialogScript::disable();
        home.reset();
    }

    Database &db() { return dm->ADOConnection(); }

    // No contacts, no groups, the definitions and the default view as shipped.
    void reset()
    {
        db().exec(QStringLiteral("DELETE FROM MYN_ClientInfo; DELETE FROM MYN_GroupInfo;"
                                 "DELETE FROM MYN_ViewInfo; INSERT INTO MYN_ViewInfo SELECT * FROM temp.SavedViews;"
                                 "DELETE FROM MYN_CustomFields;"
                                 "INSERT INTO MYN_CustomFields SELECT * FROM temp.SavedFields;"));
        Config::setText(ConfigKey::ViewName, QStringLiteral("默认显示列表"));
        Session::CurrentViewName = QStringLiteral("默认显示列表");
        Session::IsOnline = false;
        DialogScript::disable();
        DialogScript::enable();
    }

    int addGroup(const QString &name, int parent)
    {
        db().execute(QStringLiteral("INSERT INTO MYN_GroupInfo(GroupName,ParentID) VALUES(?,?)"), name, parent);
        return int(db().lastInsertId());
    }
    qint64 addContact(int group, const QString &name, const QString &mobile = QString())
    {
        db().execute(QStringLiteral("INSERT INTO MYN_ClientInfo(GroupID,ClientName,MobilePhone) VALUES(?,?,?)"), group,
                     name, mobile);
        return db().lastInsertId();
    }
    // count contacts in one transaction: names "客户N", mobiles from 13000000000.
    void addContacts(int group, int count)
    {
        Transaction transaction(db());
        Statement insert =
            db().prepare(QStringLiteral("INSERT INTO MYN_ClientInfo(GroupID,ClientName,MobilePhone) VALUES(?,?,?)"));
        for (int i = 0; i < count; ++i) {
            insert.bind(1, group).bind(2, QStringLiteral("客户%1").arg(i)).bind(3, QString::number(13000000000LL + i));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
    qint64 count(const QString &sql) { return db().queryValue(sql).toLongLong(); }

    static QList<ShownDialog> messages() { return DialogScript::shown(ShownDialog::MessageBox); }
    static QStringList messageTexts()
    {
        QStringList texts;
        for (const ShownDialog &shown : messages())
            texts << shown.text;
        return texts;
    }
};

// The main window with the contact page attached, as the program builds it.
struct ContactWindow {
    TFrmMain window;
    ContactPage *page = nullptr;

    ContactWindow() { page = static_cast<ContactPage *>(CreateContactPage(window)); }

    QTreeWidget *tree() { return window.groupTree(); }
    QTableView *grid() { return window.contactGrid(); }
    WindowedTableModel &model() { return page->grid().model(); }
    template<typename T>
    T *control(const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    // The tree item of a node name (the first one in tree order).
    QTreeWidgetItem *node(const QString &name)
    {
        const QList<QTreeWidgetItem *> found = tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Selects the node as a click does and fills the grid.
    void click(const QString &name)
    {
        QTreeWidgetItem *item = node(name);
        QVERIFY2(item, qPrintable(name));
        tree()->setCurrentItem(item);
        page->tvGroupClick();
    }
    QStringList titles()
    {
        QStringList list;
        for (int column = 0; column < model().columnCount(); ++column)
            list << model().headerData(column, Qt::Horizontal).toString();
        return list;
    }
    // A column of the grid, top to bottom, by field.
    QStringList column(const QString &field)
    {
        QStringList values;
        for (int row = 0; row < model().rowCount(); ++row)
            values << model().value(row, field).toString();
        return values;
    }
};
