// The phrase library's core and moyun-cli phrases on a copy of the shipped database.

#include "contacts/ContactsFixture.h"
#include "gateway/CliRunner.h"

#include "contacts/GroupOperations.h"
#include "platform/TextCodec.h"
#include "templates/PhraseLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the phrase functions both by calling them on the fixture's database and by running the
// phrases command on the same home folder, so the command sees the rows that the direct calls
// wrote. The fixture is set up once and reset before each test and each data row, which is why the
// tests can compare exact row counts. Groups are read back through PhrasesOfGroup in the order it
// gives, so the comparisons check order as well as content. The export test needs no rows: it
// hands over phrases made in memory.
class TestPhraseLibrary : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    QStringList contents(int groupId)
    {
        QStringList texts;
        for (const Phrase &phrase : PhrasesOfGroup(f.db, groupId))
            texts << phrase.content;
        return texts;
    }
    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("phrases")} + arguments);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void phrasesAreFiledByGroup()
    {
        const int group = f.group(GroupTable::Phrases, QStringLiteral("节日"), 0);
        // The blanks and the line break around the text are dropped on the way in: it reads back
        // below as the five characters 新年快乐！.
        QCOMPARE(AddPhrase(f.db, QStringLiteral("  新年快乐！\n"), group), PhraseResult::Done);
        QCOMPARE(AddPhrase(f.db, QStringLiteral("未分组的话"), kUngroupedGroupId), PhraseResult::Done);
        QCOMPARE(AddPhrase(f.db, QString(), kRootGroupId), PhraseResult::Done); // an empty phrase is a phrase
        f.member(GroupTable::Phrases, kRootGroupId, QStringLiteral("根下的话"));
        QCOMPARE(contents(group), QStringList{QStringLiteral("新年快乐！")});
        // The root's own phrases are those with GroupID 0, not the ungrouped ones.
        QCOMPARE(contents(kRootGroupId), (QStringList{QString(), QStringLiteral("根下的话")}));
        QCOMPARE(contents(kUngroupedGroupId), QStringList{QStringLiteral("未分组的话")});
        // An unknown group is refused without leaving a row. The count of 4 is the three phrases
        // added above plus the one put directly under the root.
        QCOMPARE(AddPhrase(f.db, QStringLiteral("无处可放"), 999), PhraseResult::NoSuchGroup);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsLibrary")), 4);

        const qint64 id = PhrasesOfGroup(f.db, group).front().id;
        QVERIFY(DeletePhrase(f.db, id));
        // The second call finds the row gone and returns false, so the result tells whether a
        // phrase was really deleted.
        QVERIFY(!DeletePhrase(f.db, id));
        QVERIFY(contents(group).isEmpty());
    }

    // The limits the table holds are refused before the database with a
    // message that says what to do; characters count as the database counts
    // them (an emoji is one character, two UTF-16 units).
    void limitsAreRefusedClearly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("255 Chinese") << QString(255, QChar(0x77ED)) << true;
        QTest::newRow("256 Chinese") << QString(256, QChar(0x77ED)) << false;
        // 2 + 255 + 2 = 259 characters are accepted because the blanks go before the length is
        // measured.
        QTest::newRow("255 with blanks around")
            << QStringLiteral("  ") + QString(255, QLatin1Char('a')) + QStringLiteral("  ") << true;
        // These 255 characters take 510 UTF-16 units, so a limit checked with QString::size()
        // would refuse them.
        QTest::newRow("255 emoji") << QString::fromUcs4(std::u32string(255, U'\U0001F600').c_str(), 255) << true;
        QTest::newRow("256 emoji") << QString::fromUcs4(std::u32string(256, U'\U0001F600').c_str(), 256) << false;
    }
    void limitsAreRefusedClearly()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const PhraseResult result = AddPhrase(f.db, text, kUngroupedGroupId);
        QCOMPARE(result == PhraseResult::Done, accepted);
        // Relies on the reset before each data row; otherwise the phrases accepted in earlier rows
        // would be counted too.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsLibrary")), accepted ? 1 : 0);
        if (!accepted)
            QVERIFY2(PhraseResultMessage(result, text).contains(QStringLiteral("255")),
                     qPrintable(PhraseResultMessage(result, text)));
    }

    void groupNamesHoldTwentyCharacters()
    {
        const QString twenty(20, QChar(0x7EC4));
        QCOMPARE(AddGroup(f.db, GroupTable::Phrases, kRootGroupId, twenty), GroupResult::Done);
        QCOMPARE(AddGroup(f.db, GroupTable::Phrases, kRootGroupId, twenty + QLatin1Char('x')),
                 GroupResult::NameTooLong);
        QCOMPARE(GroupResultMessage(GroupTable::Phrases, GroupResult::NameTooLong, QString()),
                 QStringLiteral("分组名称不能超过20个字，请重新输入！"));
        // Contact groups have no such limit.
        QCOMPARE(AddGroup(f.db, GroupTable::Contacts, kRootGroupId, QString(40, QChar(0x7EC4))), GroupResult::Done);
        // The contact group was accepted and still the count is 1, so the two kinds of group don't
        // share this table.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsGroup")), 1);
    }

    void exportWritesOneGbkLinePerPhrase()
    {
        const std::vector<Phrase> phrases{
            {7, QStringLiteral("您好;欢迎"), 3}, {8, QStringLiteral("两行\r\n的话"), 3}, {9, QString(), -1}};
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("短语.txt"));
        QCOMPARE(ExportPhrases(phrases, file), 3);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // A line is id;text;group with the text written as it stands. Phrase 7 keeps its own
        // semicolon and phrase 8 its line break, so three phrases give four line ends here, and
        // the return value counts phrases, not lines.
        QCOMPARE(in.readAll(), TextCodec::toGbk(QStringLiteral("7;您好;欢迎;3\r\n8;两行\r\n的话;3\r\n9;;-1\r\n")));

        QString error;
        // Failure is -1 with a reason in error, which keeps it apart from a count of phrases
        // written.
        QCOMPARE(ExportPhrases(phrases, dir.filePath(QStringLiteral("no/such/folder.txt")), &error), -1);
        QVERIFY(!error.isEmpty());
    }

    void commandLine()
    {
        const int group = f.group(GroupTable::Phrases, QStringLiteral("节日"), 0);
        CliRun run = cli(
            {QStringLiteral("add"), QStringLiteral("--group"), QString::number(group), QStringLiteral(" 中秋快乐 ")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 id=1 group=%1 text=中秋快乐").arg(group));

        // The -1 after --group has to be read as the group's id, not as another option.
        run = cli(
            {QStringLiteral("add"), QStringLiteral("--group"), QStringLiteral("-1"), QString(256, QLatin1Char('a'))});
        QCOMPARE(run.exitCode, 1);
        // Both refusals exit with 1, so the result number is what tells them apart: 1 for a text
        // too long, 2 for an unknown group.
        QCOMPARE(run.lines().value(0), QStringLiteral("result=1"));
        QVERIFY(run.lines().value(1).contains(QStringLiteral("255")));

        run = cli({QStringLiteral("add"), QStringLiteral("--group"), QStringLiteral("42"), QStringLiteral("x")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines().value(0), QStringLiteral("result=2"));

        QCOMPARE(cli({QStringLiteral("add"), QStringLiteral("x")}).exitCode, 64); // --group is required

        f.member(GroupTable::Phrases, kUngroupedGroupId, QStringLiteral("行一\n行二"));
        // Without a subcommand the phrases of all groups are listed as id, group and text between
        // tabs. A line break inside a text is printed as a backslash and n, which keeps one phrase
        // to one line.
        run = cli({});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(),
                 (QStringList{QStringLiteral("2\t-1\t行一\\n行二"), QStringLiteral("1\t%1\t中秋快乐").arg(group)}));
        QCOMPARE(cli({QStringLiteral("--group"), QString::number(group)}).lines().size(), 1);

        // Two blanks of indent mark the level below the root, and the ungrouped entry comes last.
        QCOMPARE(cli({QStringLiteral("groups")}).lines(),
                 (QStringList{QStringLiteral("所有分组\t0"), QStringLiteral("  节日\t%1").arg(group),
                              QStringLiteral("  未分组\t-1")}));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        run = cli({QStringLiteral("export"), file, QStringLiteral("--group"), QString::number(group)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.lines().value(0).startsWith(QStringLiteral("result=0 phrases=1 ")));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), TextCodec::toGbk(QStringLiteral("1;中秋快乐;%1\r\n").arg(group)));
    }
};

// Runs on a QCoreApplication without a GUI, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestPhraseLibrary)
#include "TestPhraseLibrary.moc"
