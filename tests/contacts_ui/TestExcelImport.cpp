// The import window "Excel数据导入" through its controls, with the shared
// dialogs scripted: opening workbooks and text files, the header box that
// the preview follows, the in-place field chooser, the group ticks, the
// refusals, a failure and a cancel that leave the book as it was, and the
// two commands of the main window that open it.

#include "ContactsUiFixture.h"

#include "TestConfig.h"
#include "contacts/ui/ExcelImport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QStringList S(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QString fixture(const char *name)
{
    return QStringLiteral(MOYUN_TEST_DATA_DIR "/sheets/") + QLatin1String(name);
}

// A window made as ShowExcelImport makes it, shown without a modal loop.
struct ImportWindow {
    QPointer<TfrmExcelImport> window;

    explicit ImportWindow(int group) : window(new TfrmExcelImport(group))
    {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    ~ImportWindow() { delete window.data(); }

    template<typename T>
    T *control(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QTableWidget *columns() { return control<QTableWidget>("lvExcel"); }
    QTableWidget *groups() { return control<QTableWidget>("lvGroup"); }
    QComboBox *chooser() { return control<QComboBox>("cbbField"); }

    QStringList column(int index)
    {
        QStringList cells;
        for (int row = 0; row < columns()->rowCount(); ++row)
            cells << columns()->item(row, index)->text();
        return cells;
    }
    // Ticks a source row (as a click on its box does) and picks a field caption.
    void map(int row, const QString &caption)
    {
        columns()->item(row, 0)->setCheckState(Qt::Checked);
        QVERIFY(chooser()->isVisible());
        const int entry = chooser()->findText(caption);
        QVERIFY2(entry >= 0, qPrintable(caption));
        chooser()->setCurrentIndex(entry);
        window->cbbFieldExit();
    }
    void tickGroup(const QString &name, bool ticked = true)
    {
        for (int row = 0; row < groups()->rowCount(); ++row)
            if (groups()->item(row, 0)->text() == name)
                groups()->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    QStringList tickedGroups()
    {
        QStringList names;
        for (int row = 0; row < groups()->rowCount(); ++row)
            if (groups()->item(row, 0)->checkState() == Qt::Checked)
                names << groups()->item(row, 0)->text();
        return names;
    }
};

} // namespace

class TestExcelImport : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning() << "cannot write" << path;
        return path;
    }
    QStringList names() { return namesOf(QStringLiteral("SELECT ClientName FROM MYN_ClientInfo ORDER BY ID")); }
    QStringList namesOf(const QString &sql)
    {
        QStringList list;
        Statement statement = f.db().prepare(sql);
        while (statement.step())
            list << statement.text(0);
        return list;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void cleanupTestCase() { f.tearDown(); }
    void init() { f.reset(); }

    void opensWorkbookAndImports()
    {
        const int group = f.addGroup(QStringLiteral("客户"), 0);
        f.addGroup(QStringLiteral("供应商"), 0);
        ImportWindow w(group);
        QVERIFY(!w.control<QPushButton>("btnImport")->isEnabled());
        QCOMPARE(w.tickedGroups(), QStringList{QStringLiteral("客户")});

        DialogScript::queueOpenFileName(fixture("contacts-xlwt.xls"));
        w.window->btnOpenClick();
        const ShownDialog open = DialogScript::shown(ShownDialog::OpenFile).value(0);
        QVERIFY(open.filter.startsWith(QStringLiteral("All File(*.txt;*.csv;*.xls;*.xlsx)|")));
        QTabBar *tabs = w.control<QTabBar>("bsSkinTabControl1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(1), QStringLiteral("It's 2024"));
        QVERIFY(w.control<QCheckBox>("chkIsTitle")->isChecked());
        QVERIFY(w.control<QPushButton>("btnImport")->isEnabled());
        QCOMPARE(w.column(0).mid(0, 3), S({"F1", "F2", "F3"}));
        QCOMPARE(w.column(1).mid(0, 4), S({"姓名", "手机", "身份证", "生日"}));
        QCOMPARE(w.column(2).mid(0, 4), S({"张三", "13800138000", "110101199001011000", "1990-01-15"}));

        w.map(0, QStringLiteral("客户姓名"));
        w.map(1, QStringLiteral("手机号码"));
        w.map(3, QStringLiteral("出生日期"));
        QCOMPARE(w.column(4).mid(0, 4), S({"ClientName", "MobilePhone", "", "Birthday"}));
        w.window->btnImportClick();
        QCOMPARE(w.window->result(), int(QDialog::Accepted));
        const QString done = ContactsUiFixture::messageTexts().value(0);
        QVERIFY2(done.startsWith(QStringLiteral("Excel数据导入完成！")), qPrintable(done));
        QVERIFY2(done.contains(QStringLiteral("导入的联系人：4")), qPrintable(done));
        QCOMPARE(names(), S({"张三", "李四", "王五", "赵六"}));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE GroupID = %1").arg(group)), 4);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE Birthday = '2000-02-29'")), 1);
        // After the import nothing is ticked or mapped any more.
        QCOMPARE(w.column(3).join(QString()), QString());
    }

    // A text file opens without a header; ticking the box reads the header
    // names and keeps the mappings, so the header line is not imported.
    void headerBoxFollowsPreview()
    {
        const QString csv = writeFile(QStringLiteral("list.csv"), "姓名,手机\n张三,13800138000\n李四,13900139000\n");
        ImportWindow w(0);
        DialogScript::queueOpenFileName(csv);
        w.window->btnOpenClick();
        QVERIFY(w.window->isTextSource());
        QCOMPARE(w.control<QTabBar>("bsSkinTabControl1")->count(), 0);
        QVERIFY(!w.control<QCheckBox>("chkIsTitle")->isChecked());
        QCOMPARE(w.column(1), S({"F1", "F2"}));
        QCOMPARE(w.column(2), S({"姓名", "手机"}));
        w.map(0, QStringLiteral("客户姓名"));
        w.map(1, QStringLiteral("手机号码"));

        w.control<QCheckBox>("chkIsTitle")->setChecked(true);
        QCOMPARE(w.column(1), S({"姓名", "手机"}));
        QCOMPARE(w.column(2), S({"张三", "13800138000"}));
        QCOMPARE(w.column(3), S({"客户姓名", "手机号码"}));
        w.control<QCheckBox>("chkContinue")->setChecked(true);
        w.window->btnImportClick();
        QVERIFY(w.window->isVisible()); // "继续导入" keeps it open
        QCOMPARE(names(), S({"张三", "李四"}));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE GroupID = 0")), 2);
    }

    // Another file replaces the columns and mappings: a workbook after a text
    // file is read as a workbook, and each tab shows its own worksheet.
    void workbookAfterTextFileAndTabs()
    {
        const QString csv = writeFile(QStringLiteral("numbers.csv"), "13800138000\n");
        ImportWindow w(0);
        DialogScript::queueOpenFileName(csv);
        w.window->btnOpenClick();
        w.map(0, QStringLiteral("手机号码"));
        DialogScript::queueOpenFileName(fixture("contacts-openpyxl.xlsx"));
        w.window->btnOpenClick();
        QVERIFY(!w.window->isTextSource());
        QVERIFY(w.control<QCheckBox>("chkIsTitle")->isChecked());
        QCOMPARE(w.column(3).join(QString()), QString());
        QTabBar *tabs = w.control<QTabBar>("bsSkinTabControl1");
        tabs->setCurrentIndex(1);
        QCOMPARE(w.column(1), S({"号码"}));
        QCOMPARE(w.column(2), S({"13700137000"}));
        w.map(0, QStringLiteral("手机号码"));
        w.window->btnImportClick();
        QCOMPARE(namesOf(QStringLiteral("SELECT MobilePhone FROM MYN_ClientInfo")), S({"13700137000"}));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("group");
        // g: a group in the book, o: open the workbook, m: map its first column
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no group ticked") << -1 << "gom" << S({"请选择分组！"});
        QTest::newRow("no group in the book")
            << -1 << "om" << S({"通讯录中还没有分组：请先在通讯录页左边的分组树上右击，选择“添加分组”，再导入数据！"});
        QTest::newRow("nothing mapped") << 0 << "o" << S({"请选择Excel所对应的系统内名称！", "请选择导入数据！"});
        QTest::newRow("no file") << 0 << "" << S({"请选择Excel表！", "请选择导入数据！"});
    }

    void refusals()
    {
        QFETCH(int, group);
        QFETCH(QString, steps);
        QFETCH(QStringList, messages);
        if (steps.contains(QLatin1Char('g')))
            f.addGroup(QStringLiteral("客户"), 0);
        ImportWindow w(group);
        if (steps.contains(QLatin1Char('o'))) {
            DialogScript::queueOpenFileName(fixture("contacts-openpyxl.xlsx"));
            w.window->btnOpenClick();
        }
        if (steps.contains(QLatin1Char('m')))
            w.map(0, QStringLiteral("客户姓名"));
        DialogScript::clearShown();
        w.window->btnImportClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), messages);
        QVERIFY(w.window->isVisible());
        QCOMPARE(names(), QStringList());
    }

    // The in-place chooser refuses a field that another row is mapped to and
    // stays for another choice.
    void sameFieldTwiceIsRefused()
    {
        ImportWindow w(0);
        DialogScript::queueOpenFileName(fixture("contacts-openpyxl.xlsx"));
        w.window->btnOpenClick();
        w.map(0, QStringLiteral("客户姓名"));
        DialogScript::clearShown();
        w.columns()->item(6, 0)->setCheckState(Qt::Checked);
        w.chooser()->setCurrentIndex(w.chooser()->findText(QStringLiteral("客户姓名")));
        w.window->cbbFieldExit();
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("您所选的数据库字段已经与EXCEL中其它字段对应！")});
        QVERIFY(w.chooser()->isVisible());
        QCOMPARE(w.columns()->item(6, 3)->text(), QString());
        // The message box (or another window) taking the front does not leave
        // the chooser: the refusal is not said a second time.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w.chooser(), &away);
        QCOMPARE(ContactsUiFixture::messageTexts().size(), 1);
        w.chooser()->setCurrentIndex(w.chooser()->findText(QStringLiteral("备注")));
        w.window->cbbFieldExit();
        QVERIFY(w.chooser()->isHidden());
        QCOMPARE(w.columns()->item(6, 4)->text(), QStringLiteral("Remark"));
        // Unticking a row drops its mapping.
        w.columns()->item(6, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(w.columns()->item(6, 4)->text(), QString());
    }

    void groupTicks()
    {
        const int a = f.addGroup(QStringLiteral("甲"), 0);
        const int b = f.addGroup(QStringLiteral("乙"), a);
        ImportWindow w(a);
        QCOMPARE(w.tickedGroups(), QStringList{QStringLiteral("甲")});
        w.tickGroup(QStringLiteral("乙"));
        QCOMPARE(w.tickedGroups(), QStringList{QStringLiteral("乙")});
        QCOMPARE(w.window->targetGroupId(), b);
        w.tickGroup(QStringLiteral("乙"), false);
        QCOMPARE(w.window->targetGroupId(), -1);
        // From the root: nothing ticked, yet the contacts go to group 0.
        ImportWindow root(0);
        QCOMPARE(root.tickedGroups(), QStringList());
        QCOMPARE(root.window->targetGroupId(), 0);
        // "未分组" is not offered.
        QCOMPARE(root.groups()->rowCount(), 2);
    }

    // A cancel in the progress dialog leaves the book as it was; a file gone
    // since it was opened fails with the reader's error; both keep the window
    // and its mappings for another try.
    void cancelAndFailureLeaveTheBook()
    {
        QByteArray rows;
        for (int i = 0; i < 200000; ++i)
            rows += "客户" + QByteArray::number(i) + ",13800" + QByteArray::number(100000 + i) + '\n';
        const QString csv = writeFile(QStringLiteral("big.csv"), rows);
        f.addContact(0, QStringLiteral("原有"));
        ImportWindow w(0);
        DialogScript::queueOpenFileName(csv);
        w.window->btnOpenClick();
        w.map(0, QStringLiteral("客户姓名"));
        DialogScript::clearShown();
        DialogScript::cancelProgressAt(1);
        w.window->btnImportClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("导入已取消，通讯录没有改变。")});
        QCOMPARE(names(), QStringList{QStringLiteral("原有")});
        QVERIFY(w.window->isVisible());
        QVERIFY(w.control<QPushButton>("btnImport")->isEnabled());

        QVERIFY(QFile::remove(csv));
        DialogScript::disable();
        DialogScript::enable();
        w.window->btnImportClick();
        const QString failure = ContactsUiFixture::messageTexts().value(0);
        QVERIFY2(failure.startsWith(QStringLiteral("Excel数据导入失败！  ")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("big.csv")), qPrintable(failure));
        QCOMPARE(w.column(3).value(0), QStringLiteral("客户姓名"));
        QCOMPARE(names(), QStringList{QStringLiteral("原有")});
    }

    // "导入数据" opens the window without a group, "导入客户信息" with the
    // selected one.
    void commandsOpenTheWindow()
    {
        const int group = f.addGroup(QStringLiteral("客户"), 0);
        ContactWindow main;
        QList<int> opened;
        auto closeNext = [&] {
            QTimer::singleShot(0, this, [&] {
                if (auto *window = qobject_cast<TfrmExcelImport *>(QApplication::activeModalWidget())) {
                    opened << window->targetGroupId();
                    window->reject();
                }
            });
        };
        QAction *menu = main.window.command(QStringLiteral("N22"));
        QAction *popup = main.window.command(QStringLiteral("mniInsertClientInfo"));
        QVERIFY(menu->isEnabled());
        QVERIFY(popup->isEnabled());
        closeNext();
        menu->trigger();
        main.click(QStringLiteral("客户"));
        closeNext();
        popup->trigger();
        QCOMPARE(opened, (QList<int>{-1, group}));
    }
};

QTEST_MAIN(TestExcelImport)
#include "TestExcelImport.moc"
