// moyun-cli contacts import through the real program on a copy of the
// shipped database.

#include "ContactsFixture.h"

#include "gateway/CliRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestContactImportCli : public QObject
{
    Q_OBJECT

    ContactsFixture f;
    QTemporaryDir m_dir;
    QString m_csv;

    CliRun import(const QStringList &arguments)
    {
        return runCli(
            QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("contacts"), QStringLiteral("import")} +
            arguments);
    }

    QStringList names()
    {
        QStringList list;
        Statement statement = f.db.prepare(QStringLiteral("SELECT ClientName FROM MYN_ClientInfo ORDER BY ID"));
        while (statement.step())
            list << statement.text(0);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        m_csv = m_dir.filePath(QStringLiteral("people.csv"));
        QFile file(m_csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Column names with the map's own signs in them.
        file.write("\"姓,名\",\"手=机\",生日\n"
                   "张三,13800138000,1990/3/7\n"
                   "李四,12345,不详\n"
                   ",,\n" // a line of empty fields: read, and left out as empty
                   "王五,13800138000,\n");
    }

    void init() { f.reset(); }

    void importsAndReports_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("names");
        const QStringList everyone{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
        QTest::newRow("header names, escaped")
            << QStringList{QStringLiteral("--header"), QStringLiteral("yes"), QStringLiteral("--map"),
                           QStringLiteral("姓\\,名=ClientName,手\\=机=MobilePhone,生日=Birthday")}
            << QStringList{QStringLiteral("result=0"),
                           QStringLiteral("read=4"),
                           QStringLiteral("imported=3"),
                           QStringLiteral("empty=1"),
                           QStringLiteral("other-numbers=1"),
                           QStringLiteral("unconverted=1"),
                           QStringLiteral("unconverted.Birthday=1")}
            << everyone;
        QTest::newRow("positional names, skip known")
            << QStringList{QStringLiteral("--map"), QStringLiteral("F1=ClientName,F2=MobilePhone"),
                           QStringLiteral("--skip-known")}
            << QStringList{QStringLiteral("result=0"),     QStringLiteral("read=5"),  QStringLiteral("imported=3"),
                           QStringLiteral("empty=1"),      QStringLiteral("known=1"), QStringLiteral("other-numbers=2"),
                           QStringLiteral("unconverted=0")}
            << QStringList{QStringLiteral("姓,名"), QStringLiteral("张三"), QStringLiteral("李四")};
    }

    void importsAndReports()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, names);
        // Without --header a text file is read without a header row, so its
        // first line is a contact (and its "number" is neither kind).
        const CliRun run = import(QStringList{m_csv, QStringLiteral("--group"), QStringLiteral("0")} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), lines);
        QCOMPARE(this->names(), names);
    }

    void refusesAndFails_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // a part of stderr
        QTest::newRow("same field twice")
            << QStringList{QStringLiteral("--map"), QStringLiteral("F1=ClientName,F3=clientname"),
                           QStringLiteral("--group"), QStringLiteral("0")}
            << 1 << "result=2 reason=same-field\n您所选的数据库字段已经与EXCEL中其它字段对应！\n"
            << "";
        QTest::newRow("ungrouped") << QStringList{QStringLiteral("--map"), QStringLiteral("F1=ClientName"),
                                                  QStringLiteral("--group"), QStringLiteral("-1")}
                                   << 1 << "result=2 reason=no-group\n请选择分组！\n"
                                   << "";
        QTest::newRow("no such column") << QStringList{QStringLiteral("--header"), QStringLiteral("yes"),
                                                       QStringLiteral("--map"),    QStringLiteral("手机=MobilePhone"),
                                                       QStringLiteral("--group"),  QStringLiteral("0")}
                                        << 1 << "result=1 reason=failed\n"
                                        << "没有名为“手机”的列";
        QTest::newRow("map without column") << QStringList{QStringLiteral("--map"), QStringLiteral("F1"),
                                                           QStringLiteral("--group"), QStringLiteral("0")}
                                            << 64 << ""
                                            << "--map";
        QTest::newRow("no group option") << QStringList{QStringLiteral("--map"), QStringLiteral("F1=ClientName")} << 64
                                         << ""
                                         << "usage";
    }

    void refusesAndFails()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const CliRun run = import(QStringList{m_csv} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QCOMPARE(names(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestContactImportCli)
#include "TestContactImportCli.moc"
