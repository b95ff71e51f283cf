// The phrase library's windows and the send window's phrase buttons, with
// the shared dialogs scripted.

#include "contacts_ui/ContactsUiFixture.h"

#include "app/ui/Main.h"
#include "sending/ui/SendSms.h"
#include "templates/PhraseLibrary.h"
#include "templates/ui/AddSms.h"
#include "templates/ui/SelectGroup.h"
#include "templates/ui/SmsLibrary.h"
#include "templates/ui/TemplatesUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The node index of a name in a group tree; -1 when absent.
int nodeOf(const GroupTree &tree, const QString &name)
{
    // The first match in index order wins, so a name looked up here should occur once in the tree.
    // The root has index 0, which is why a found group is tested with > 0 and not as a truth
    // value.
    for (int index = 0; index < tree.size(); ++index)
        if (tree.node(index).name == name)
            return index;
    return -1;
}

QStringList texts(const std::vector<Phrase> &phrases)
{
    QStringList list;
    for (const Phrase &phrase : phrases)
        list << phrase.content;
    return list;
}

// Runs work on the modal window of type T as soon as it is open.
template<typename T>
void whenOpen(std::function<void(T *)> work)
{
    // The zero timer fires once an event loop runs, which is the modal window's own. whenOpen
    // therefore has to come before the call that opens the window, since that call doesn't return
    // until the window closes. The work must close the window itself, by accepting or rejecting
    // it, or the test would stay inside that loop.
    QTimer::singleShot(0, [work] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(window);
        work(window);
    });
}

} // namespace

// Works the windows by calling their slots, clicking buttons and sending keys, then checks both
// what they show and what the tables hold. Two kinds of dialog need different handling: answers
// for the shared message, input and file dialogs are queued in DialogScript beforehand and the
// dialogs shown are read from it afterwards, while the phrase windows that open modally are worked
// through whenOpen. Tests put their rows in by SQL first and build the window after that.
class TestPhraseWindows : public QObject
{
    Q_OBJECT

    ContactsUiFixture f;

    // Inserts the row directly, past the checks of AddGroup, and returns its new id. The parent is
    // the id of another group, or 0 for the root.
    int phraseGroup(const QString &name, int parent)
    {
        f.db().execute(QStringLiteral("INSERT INTO MYN_SmsGroup(GroupName,ParentID) VALUES(?,?)"), name, parent);
        return int(f.db().lastInsertId());
    }
    // Stores the text exactly as given, blanks included, so a test can check how a window treats a
    // text that AddPhrase would have trimmed.
    qint64 phrase(int group, const QString &text)
    {
        f.db().execute(QStringLiteral("INSERT INTO MYN_SmsLibrary(SmsContent,GroupID) VALUES(?,?)"), text, group);
        return f.db().lastInsertId();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        InstallPhraseLibraryAccess();
    }
    void cleanupTestCase() { f.tearDown(); }
    void init()
    {
        f.reset();
        // With both tables empty at the start, later checks can count all rows, or read a column
        // of the one row there is without a WHERE.
        f.db().exec(QStringLiteral("DELETE FROM MYN_SmsLibrary; DELETE FROM MYN_SmsGroup;"));
    }

    void showsTheRootsOwnPhrasesFirst()
    {
        const int group = phraseGroup(QStringLiteral("节日"), 0);
        phrase(0, QStringLiteral("根下"));
        phrase(-1, QStringLiteral("未分组的"));
        phrase(group, QStringLiteral("  春节快乐  "));
        TfrmSmsLibrary library(TfrmSmsLibrary::Manage);
        // No node has been selected yet: a new library window starts on group 0.
        QCOMPARE(texts(library.shownPhrases()), QStringList{QStringLiteral("根下")});
        // The window is never shown in this test, so isVisible() would be false for any button.
        // isVisibleTo() asks whether the button would appear if the window did.
        QVERIFY(!library.findChild<QPushButton *>(QStringLiteral("btnOK"))->isVisibleTo(&library));

        library.selectNode(nodeOf(library.groups(), QStringLiteral("未分组")));
        QCOMPARE(texts(library.shownPhrases()), QStringList{QStringLiteral("未分组的")});
        library.selectNode(nodeOf(library.groups(), QStringLiteral("节日")));
        // Rows count from 0. The stored text has two blanks on either side and the memo shows it
        // without them.
        library.bsSkinDBGrid1Click(0);
        QCOMPARE(library.findChild<QPlainTextEdit *>(QStringLiteral("bsSkinMemo1"))->toPlainText(),
                 QStringLiteral("春节快乐"));
        // A click on the root changes nothing.
        library.selectNode(0);
        // The tree now stands on the root while the grid still holds 节日, so the selected node and
        // the shown group can differ.
        QCOMPARE(library.shownGroup(), group);
    }

    void addsGroupsWhereTheTreeAllows()
    {
        phraseGroup(QStringLiteral("客户"), 0);
        TfrmSmsLibrary library(TfrmSmsLibrary::Manage);
        // Under "未分组": nothing is asked, nothing added.
        library.selectNode(nodeOf(library.groups(), QStringLiteral("未分组")));
        library.mniAddGroupClick();
        // No input was queued, and the empty list shows that the method returned before asking for
        // a name.
        QVERIFY(DialogScript::shown().isEmpty());

        // Under a group, a name used anywhere is refused.
        library.selectNode(nodeOf(library.groups(), QStringLiteral("客户")));
        DialogScript::queueInput(QStringLiteral("客户"));
        library.mniAddGroupClick();
        // This is the only message, so the duplicate is found before any confirmation is asked.
        // The name is that of the selected parent itself, which shows that the check isn't limited
        // to the groups beside the new one.
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("存在同名分组，请重新输入！")});
        DialogScript::clearShown();

        // At the root, after the confirmation: a top-level group.
        library.selectNode(0);
        DialogScript::queueInput(QStringLiteral("节日"));
        // The name is asked first and the confirmation comes second, so a top-level group needs
        // both an input and an answer in the queue.
        DialogScript::queueMsgBoxAnswer(mrOk);
        library.mniAddGroupClick();
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("是否确定添加分组【节日】？")});
        // count() serves here to read a single number: the parent's id, 0 for the root.
        QCOMPARE(f.count(QStringLiteral("SELECT ParentID FROM MYN_SmsGroup WHERE GroupName='节日'")), 0);
        QVERIFY(nodeOf(library.groups(), QStringLiteral("节日")) > 0);

        // A name too long for the table is refused with a message, not a database error.
        DialogScript::clearShown();
        // One character over the limit of 20. The root is still selected, yet no confirmation is
        // queued, since the name is refused before that question.
        DialogScript::queueInput(QString(21, QChar(0x7EC4)));
        library.mniAddGroupClick();
        QCOMPARE(ContactsUiFixture::messageTexts(),
                 QStringList{QStringLiteral("分组名称不能超过20个字，请重新输入！")});
        // The two are 客户 from the start and 节日 from the confirmed input; both refused names left
        // no row.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsGroup")), 2);
    }

    void deletesGroupsAndTheirPhrasesAsAnswered()
    {
        const int parent = phraseGroup(QStringLiteral("客户"), 0);
        const int child = phraseGroup(QStringLiteral("北京"), parent);
        phrase(child, QStringLiteral("京"));
        TfrmSmsLibrary library(TfrmSmsLibrary::Manage);

        library.selectNode(nodeOf(library.groups(), QStringLiteral("客户")));
        // Answers the first message, the confirmation. The refusal about subgroups comes after it
        // and is therefore message 1 below.
        DialogScript::queueMsgBoxAnswer(mrOk);
        library.mniDelGroupClick();
        QCOMPARE(ContactsUiFixture::messageTexts().value(1),
                 QStringLiteral("【客户】分组下有子分组，请先删除子分组！"));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsGroup")), 2);

        // No to the phrases question: the group goes, its phrases become ungrouped.
        library.selectNode(nodeOf(library.groups(), QStringLiteral("北京")));
        // Selecting the group also puts its phrase in the grid, which the last checks of this test
        // need: they show the grid leaving a group that no longer exists.
        QCOMPARE(texts(library.shownPhrases()), QStringList{QStringLiteral("京")});
        DialogScript::clearShown();
        // Answers are used in the order queued: OK confirms deleting the group, then No keeps its
        // phrases.
        DialogScript::queueMsgBoxAnswer(mrOk);
        DialogScript::queueMsgBoxAnswer(mrNo);
        library.mniDelGroupClick();
        QCOMPARE(ContactsUiFixture::messageTexts().value(1), QStringLiteral("【北京】分组下有短语，是否一起删除？"));
        // Reads the group of the only phrase: it still exists and has moved from the deleted group
        // to -1.
        QCOMPARE(f.count(QStringLiteral("SELECT GroupID FROM MYN_SmsLibrary")), -1);
        QCOMPARE(nodeOf(library.groups(), QStringLiteral("北京")), -1);
        // The grid shows no phrase of the deleted group any more.
        QCOMPARE(library.shownGroup(), 0);
        // The phrase isn't lost: it is now ungrouped (-1), while the window has gone back to the
        // root's own phrases (0), of which there are none.
        QVERIFY(library.shownPhrases().empty());
    }

    void deletesAndExportsThePhrasesShown()
    {
        const int group = phraseGroup(QStringLiteral("节日"), 0);
        for (const char *text : {"一", "二", "三"})
            phrase(group, QString::fromUtf8(text));
        TfrmSmsLibrary library(TfrmSmsLibrary::Manage);
        library.selectNode(nodeOf(library.groups(), QStringLiteral("节日")));

        QTemporaryDir dir;
        // The name is given without an extension, so the window has to add one.
        DialogScript::queueSaveFileName(dir.filePath(QStringLiteral("短语")));
        library.btnOutClick();
        const ShownDialog save = DialogScript::shown(ShownDialog::SaveFile).value(0);
        QCOMPARE(save.filter, QStringLiteral("Excel文件|*.xls|文本文件|*.txt"));
        QFile out(dir.filePath(QStringLiteral("短语.xls"))); // the first type's extension
        QVERIFY(out.open(QIODevice::ReadOnly));
        // None of the three texts contains a line break, so the line ends in the raw file equal
        // the phrases exported.
        QCOMPARE(out.readAll().count("\r\n"), 3);
        QCOMPARE(ContactsUiFixture::messageTexts().last(), QStringLiteral("导出短语成功，共3条！"));

        // Row 1 is the second phrase, 二.
        library.bsSkinDBGrid1Click(1);
        DialogScript::queueMsgBoxAnswer(mrCancel);
        library.btnDeleteClick();
        QCOMPARE(library.shownPhrases().size(), size_t(3));
        // The row stays picked after the cancelled attempt, so no second click on the grid is
        // needed.
        DialogScript::queueMsgBoxAnswer(mrOk);
        library.btnDeleteClick();
        QCOMPARE(texts(library.shownPhrases()), (QStringList{QStringLiteral("一"), QStringLiteral("三")}));
        QCOMPARE(DialogScript::last().caption, QStringLiteral("确定"));
    }

    void choosingReturnsTheMemoText()
    {
        phrase(0, QStringLiteral("  您好  "));
        // A value that neither run would produce, so the comparisons show that accepting
        // overwrites the text even when no phrase was clicked.
        QString text = QStringLiteral("不变");
        whenOpen<TfrmSmsLibrary>([](TfrmSmsLibrary *library) { library->btnOKClick(); });
        QVERIFY(ShowSmsLibrary(TfrmSmsLibrary::Choose, &text));
        QCOMPARE(text, QString()); // nothing clicked: the empty text
        whenOpen<TfrmSmsLibrary>([](TfrmSmsLibrary *library) {
            library->bsSkinDBGrid1Click(0);
            library->btnOKClick();
        });
        QVERIFY(ShowSmsLibrary(TfrmSmsLibrary::Choose, &text));
        QCOMPARE(text, QStringLiteral("您好"));
    }

    void keysMoveThroughThePhrasesAsClicksDo()
    {
        for (const char *text : {"一", "二", "三"})
            phrase(0, QString::fromUtf8(text));
        TfrmSmsLibrary library(TfrmSmsLibrary::Choose);
        // The window lives on the stack. With this attribute set, closing it would make Qt delete
        // it, and leaving the scope would destroy it a second time.
        library.setAttribute(Qt::WA_DeleteOnClose, false);
        library.show();
        // Key presses are sent to a window that is really on screen, so the test waits for it to
        // be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&library));
        auto *grid = library.findChild<QTableWidget *>(QStringLiteral("bsSkinDBGrid1"));
        auto *memo = library.findChild<QPlainTextEdit *>(QStringLiteral("bsSkinMemo1"));
        QCOMPARE(memo->toPlainText(), QString()); // the first row is marked, not picked
        grid->setFocus();
        // Row 0 is already the current row though nothing is picked, so one step down lands on row
        // 1, the second phrase.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(memo->toPlainText(), QStringLiteral("二"));
        // Ctrl+End goes to the last row of the table; End alone would move within the current row.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("三"));
        library.btnOKClick();
        // The last key press decides what is returned, with no click on the grid at all.
        QCOMPARE(library.chosenText(), QStringLiteral("三"));
    }

    void everyButtonHasAMnemonicOfItsOwn()
    {
        phrase(0, QStringLiteral("您好"));
        TfrmSmsLibrary library(TfrmSmsLibrary::Choose);
        library.setAttribute(Qt::WA_DeleteOnClose, false);
        library.show();
        // Qt matches shortcuts against the active window, so Alt+O further down would do nothing
        // in a window that is merely visible.
        QApplication::setActiveWindow(&library);
        QVERIFY(QTest::qWaitForWindowActive(&library));
        QMap<QString, QString> owners; // mnemonic key -> caption
        for (QAbstractButton *button : library.findChildren<QAbstractButton *>()) {
            // Hidden buttons are left out, because they can't be pressed by a key and so may share
            // one with a visible button.
            if (!button->isVisible())
                continue;
            // The mnemonic is the letter after the ampersand: a caption ending in [&O] gives
            // Alt+O, one without an ampersand gives an empty key.
            const QString key = QKeySequence::mnemonic(button->text()).toString();
            if (key.isEmpty())
                continue;
            // When two visible buttons share a key, Qt treats the shortcut as ambiguous and
            // presses neither. The message names both captions.
            QVERIFY2(!owners.contains(key), qPrintable(owners.value(key) + QStringLiteral(" / ") + button->text()));
            owners.insert(key, button->text());
        }
        // The pattern takes out a bracketed mnemonic such as [&O], so the check is on the words
        // alone and holds whichever letter the button has.
        QCOMPARE(library.findChild<QPushButton *>(QStringLiteral("btnOut"))
                     ->text()
                     .remove(QRegularExpression(QStringLiteral("\\[&.\\]"))),
                 QStringLiteral("导出"));
        // Alt+O presses 确定 (a mnemonic's click comes when the button is let go, a moment later).
        library.bsSkinDBGrid1Click(0);
        QTest::keyClick(&library, Qt::Key_O, Qt::AltModifier);
        // Keeps the event loop running until the result arrives or the wait times out; a plain
        // comparison would look before the delayed click.
        QTRY_COMPARE(library.result(), int(QDialog::Accepted));
        QCOMPARE(library.chosenText(), QStringLiteral("您好"));
    }

    void addedPhraseIsShownWhereItWent_data()
    {
        QTest::addColumn<QString>("shown");   // the node the library shows when 添加 is pressed
        QTest::addColumn<QString>("filedIn"); // where the phrase goes with nothing else chosen
        // Qt stores a plain character literal streamed into a row as a QString, which is the type
        // that QFETCH asks for.
        QTest::newRow("a group") << "节日"
                                 << "节日";
        // The root is shown but isn't where the phrase is filed: it goes to the ungrouped phrases
        // instead.
        QTest::newRow("the root") << "所有分组"
                                  << "未分组";
    }
    void addedPhraseIsShownWhereItWent()
    {
        QFETCH(QString, shown);
        QFETCH(QString, filedIn);
        phraseGroup(QStringLiteral("节日"), 0);
        phrase(0, QStringLiteral("根下"));
        TfrmSmsLibrary library(TfrmSmsLibrary::Manage);
        library.setAttribute(Qt::WA_DeleteOnClose, false);
        library.selectNode(nodeOf(library.groups(), shown));
        // Has to be queued before btnAddClick, which returns after the add dialog has closed.
        whenOpen<TfrmAddSms>([](TfrmAddSms *add) {
            add->setText(QStringLiteral("新的短语"));
            add->btnOKClick();
        });
        library.btnAddClick();
        // The tree gives the id to expect: the new row's id for 节日, -1 for 未分组.
        const int group = library.groups().node(nodeOf(library.groups(), filedIn)).groupId;
        QCOMPARE(int(f.count(QStringLiteral("SELECT GroupID FROM MYN_SmsLibrary WHERE SmsContent='新的短语'"))), group);
        // In the root's case the window must switch from group 0 to -1, or the new phrase would be
        // filed out of sight.
        QCOMPARE(library.shownGroup(), group);
        QVERIFY(texts(library.shownPhrases()).contains(QStringLiteral("新的短语")));
    }

    void libraryMenuOpensTheLibrary()
    {
        TFrmMain window;
        // The part is created before the menu and the command are looked up, as the test expects
        // to find the command in the menu and enabled.
        CreatePhraseLibraryPart(window);
        auto *menu = window.findChild<QMenu *>(QStringLiteral("mnuLibrary"));
        QAction *manage = window.command(QStringLiteral("btnSmsLibraryManage"));
        QVERIFY(menu->actions().contains(manage));
        QVERIFY(manage->isEnabled());
        bool opened = false;
        whenOpen<TfrmSmsLibrary>([&opened](TfrmSmsLibrary *library) {
            opened = true;
            library->reject();
        });
        // Returns once the library has been closed by the queued work. The flag is therefore set
        // before the next line reads it, and capturing it by reference is sound.
        manage->trigger();
        QVERIFY(opened);
    }

    void addDialogFilesUngroupedUnlessAGroupIsChosen()
    {
        const int group = phraseGroup(QStringLiteral("节日"), 0);
        {
            TfrmAddSms add;
            add.setText(QStringLiteral(" 你好，世界 "));
            // The hint counts the trimmed text: seven characters were set, two of them blanks, and
            // the full-width comma counts as one.
            QCOMPARE(add.lengthHint(), QStringLiteral("共5字。"));
            add.selectNode(0); // the root: ungrouped
            add.btnOKClick();
            QCOMPARE(add.result(), int(QDialog::Accepted));
        }
        {
            TfrmAddSms add;
            add.setText(QString(256, QLatin1Char('a')));
            add.selectNode(nodeOf(add.groups(), QStringLiteral("节日")));
            add.btnOKClick();
            QVERIFY(add.result() != QDialog::Accepted); // stays open after the warning
            QVERIFY(ContactsUiFixture::messageTexts().value(0).contains(QStringLiteral("255")));
            // The same dialog goes on after the refusal. The node isn't selected again, so 元旦
            // landing in 节日 below shows that the chosen group was kept.
            add.setText(QStringLiteral("元旦"));
            add.btnOKClick();
        }
        QCOMPARE(f.count(QStringLiteral("SELECT GroupID FROM MYN_SmsLibrary WHERE SmsContent='你好，世界'")), -1);
        QCOMPARE(f.count(QStringLiteral("SELECT GroupID FROM MYN_SmsLibrary WHERE SmsContent='元旦'")), group);
        // The two accepted phrases; the refused one of 256 characters left nothing behind.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsLibrary")), 2);
    }

    void groupChooserRefusesTheRoot()
    {
        TfrmSelectGroup chooser;
        chooser.btnOKClick(); // nothing selected: nothing happens
        QVERIFY(DialogScript::shown().isEmpty());
        chooser.selectNode(0);
        chooser.btnOKClick();
        // This is the one message so far. The dialog stays usable after it, and the next choice is
        // accepted.
        QCOMPARE(ContactsUiFixture::messageTexts(), QStringList{QStringLiteral("请选择分组！")});
        chooser.selectNode(nodeOf(chooser.groups(), QStringLiteral("未分组")));
        chooser.btnOKClick();
        // Here -1 is the id of the ungrouped phrases and a valid choice, unlike the -1 that nodeOf
        // returns for a missing name.
        QCOMPARE(chooser.chosenGroup(), -1);
    }

    void sendWindowOpensAndFillsTheLibrary()
    {
        phrase(0, QStringLiteral("会议改到三点"));
        TfrmSendSms send;
        auto *memo = send.findChild<QPlainTextEdit *>(QStringLiteral("mmoSmsContent"));
        auto *open = send.findChild<QPushButton *>(QStringLiteral("btnOpenSmsLibrary"));
        auto *save = send.findChild<QPushButton *>(QStringLiteral("btnSavetoLibrary"));
        QVERIFY(open->isEnabled() && save->isEnabled());
        // Old text in the memo shows that the chosen phrase replaces what was there and isn't
        // added to it.
        memo->setPlainText(QStringLiteral("旧的"));
        whenOpen<TfrmSmsLibrary>([](TfrmSmsLibrary *library) {
            library->bsSkinDBGrid1Click(0);
            library->btnOKClick();
        });
        open->click();
        QCOMPARE(memo->toPlainText(), QStringLiteral("会议改到三点"));

        // Saving: the chooser's "未分组", then the success message.
        memo->setPlainText(QStringLiteral("  明天放假  "));
        whenOpen<TfrmSelectGroup>([](TfrmSelectGroup *chooser) {
            // Finds the ungrouped node through the tree itself, without relying on its caption.
            chooser->selectNode(chooser->groups().ungroupedIndex());
            chooser->btnOKClick();
        });
        save->click();
        QCOMPARE(ContactsUiFixture::messageTexts().last(), QStringLiteral("添加短语成功！"));
        // The memo's text had blanks around it; the query matches the phrase without them.
        QCOMPARE(f.count(QStringLiteral("SELECT GroupID FROM MYN_SmsLibrary WHERE SmsContent='明天放假'")), -1);

        // A cancelled chooser files nothing; an empty text asks nothing.
        whenOpen<TfrmSelectGroup>([](TfrmSelectGroup *chooser) { chooser->reject(); });
        save->click();
        memo->clear();
        // No work is queued for this click. If the chooser opened for an empty text, nothing would
        // close it and the test would hang here.
        save->click();
        // The phrase from the start of the test and the one saved; the cancelled and the empty
        // attempt added none.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_SmsLibrary")), 2);
    }
};

// Creates a full QApplication, which widgets need before the first of them is built.
QTEST_MAIN(TestPhraseWindows)
#include "TestPhraseWindows.moc"
