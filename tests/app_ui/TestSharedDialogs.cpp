// The shared dialogs: scripted answers and records, the real message box's
// buttons and results, the file dialogs' folders, the progress dialog, and
// the base dialog's keyboard.

#include "support/ScratchHome.h"

#include "app/ui/BaseFrm.h"
#include "app/ui/SharedDialogs.h"
#include "platform/AppPath.h"
#include "platform/ConfigKeys.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs the action on the modal box once it is shown.
void whenModal(std::function<void(QWidget *)> action)
{
    // Call this before the blocking call that opens the box: the timer fires once an event loop
    // runs, which is the box's own loop. It works for one box, so a second box needs a second
    // call. Actions may capture the test's locals by reference, since the box closes before the
    // test function goes on.
    QTimer::singleShot(0, [action] {
        // The timer can fire before the box has become modal, so this polls for it instead of
        // checking once.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

// The text must match exactly, including any mnemonic such as (&C). Gives null when no button
// matches, which the caller has to check.
QAbstractButton *buttonWithText(QWidget *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        if (button->text() == text)
            return button;
    return nullptr;
}

// The real progress dialog's window, once shown.
QWidget *shownProgressWindow()
{
    // The window is looked up by object name among the application's top-level widgets. Hidden
    // ones are passed over, so a closed progress dialog is not taken for the one on show.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ProgressDialog") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

// Scripting is on at the start of each test, so dialogs take queued answers and leave records.
// Tests of the real widgets call DialogScript::disable() first and drive the window themselves,
// through whenModal() for the blocking boxes and directly for the progress dialog. The base dialog
// is outside the script and is shown for real.
class TestSharedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scriptedMessageBox();
    void unscriptedAnswersAreSafe_data();
    void unscriptedAnswersAreSafe();
    void realMessageBox_data();
    void realMessageBox();
    void realMessageBoxEscape();
    void realMessageBoxEnter_data();
    void realMessageBoxEnter();
    void inputDialog();
    void openDialogStartsAndReturnsInItsFolder();
    void saveDialogAddsTheExtension();
    void folderChooser();
    void progressDialog();
    void realProgressDialogCancels();
    void progressWithoutCloseOnlyCancels();
    void baseDialogKeyboard();
    void baseDialogIsCentredAndFreedWhenClosed();

private:
    // Owned by the fixture and renewed for each test and data row, so stored folders do not carry
    // over.
    ScratchHome *m_home = nullptr;
};

void TestSharedDialogs::init()
{
    m_home = new ScratchHome(false);
    DialogScript::enable();
}

void TestSharedDialogs::cleanup()
{
    // Also runs after a test that has switched scripting off itself.
    DialogScript::disable();
    delete m_home;
}

void TestSharedDialogs::scriptedMessageBox()
{
    // Answers are used in the order they were queued: the first box gets Yes, the second Cancel.
    DialogScript::queueMsgBoxAnswer(mrYes);
    DialogScript::queueMsgBoxAnswer(mrCancel);
    QCOMPARE(ShowMsgBox(QStringLiteral("是否确定？"), QStringLiteral("警告"), MsgKind::Confirmation,
                        MsgButtons::YesNoCancel),
             int(mrYes));
    // The queued answer is returned as it stands, even though this box has just an OK button.
    QCOMPARE(ShowMsgBox(QStringLiteral("第二个")), int(mrCancel));
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QStringLiteral("是否确定？"));
    QCOMPARE(shown.at(0).caption, QStringLiteral("警告"));
    QCOMPARE(shown.at(0).kind, int(MsgKind::Confirmation));
    QCOMPARE(shown.at(0).buttons, MsgButtons::YesNoCancel);
    QCOMPARE(shown.at(0).result, int(mrYes));
    QVERIFY(shown.at(0).scripted);
    QCOMPARE(shown.at(1).caption, QStringLiteral("提示")); // the default caption
    QCOMPARE(shown.at(1).kind, int(MsgKind::Information));
    QCOMPARE(shown.at(1).buttons, MsgButtons::OK);
    // Neither too few answers nor too many: no box went without one and none is left in the queue.
    QCOMPARE(DialogScript::unscriptedCount(), 0);
    QCOMPARE(DialogScript::pendingAnswers(), 0);
}

// Without a queued answer the script takes the button that commits to nothing: Cancel where there
// is one, otherwise No. A box with OK alone leaves no other choice.
void TestSharedDialogs::unscriptedAnswersAreSafe_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK") << MsgButtons::OK << int(mrOk);
    QTest::newRow("OK and Cancel") << MsgButtons::OkCancel << int(mrCancel);
    QTest::newRow("Yes and No") << MsgButtons::YesNo << int(mrNo);
    QTest::newRow("Yes, No and Cancel") << MsgButtons::YesNoCancel << int(mrCancel);
}

void TestSharedDialogs::unscriptedAnswersAreSafe()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(int, expected);
    // Must come before the call that warns. It also makes the warning compulsory: the test fails
    // if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued")));
    QCOMPARE(ShowMsgBox(QStringLiteral("问"), QStringLiteral("提示"), MsgKind::Confirmation, buttons), expected);
    // Expected to be 1 in all four rows, so the count has to start afresh for each row.
    QCOMPARE(DialogScript::unscriptedCount(), 1);
    QVERIFY(!DialogScript::last().scripted);
}

// The press column is the text on the button to click. The button count catches a box that offers
// more or fewer choices than asked for.
void TestSharedDialogs::realMessageBox_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("buttonCount");
    QTest::newRow("OK") << MsgButtons::OK << "确定" << int(mrOk) << 1;
    QTest::newRow("Cancel") << MsgButtons::OkCancel << "取消" << int(mrCancel) << 2;
    QTest::newRow("Yes") << MsgButtons::YesNo << "是" << int(mrYes) << 2;
    QTest::newRow("No") << MsgButtons::YesNoCancel << "否" << int(mrNo) << 3;
}

void TestSharedDialogs::realMessageBox()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, press);
    QFETCH(int, expected);
    QFETCH(int, buttonCount);
    DialogScript::disable();
    QString title;
    QString text;
    int count = 0;
    // The values are copied into locals while the box is open, because it is gone once
    // ShowMsgBox() returns. They are compared after that.
    whenModal([&](QWidget *box) {
        title = box->windowTitle();
        // Any other kind of widget gives an empty text, so the comparison below fails instead of a
        // null pointer being used.
        text = qobject_cast<QMessageBox *>(box) ? qobject_cast<QMessageBox *>(box)->text() : QString();
        count = int(box->findChildren<QPushButton *>().size());
        QAbstractButton *button = buttonWithText(box, press);
        QVERIFY(button);
        // The click ends the box's event loop and lets the waiting ShowMsgBox() return.
        button->click();
    });
    QCOMPARE(ShowMsgBox(QStringLiteral("正文"), QStringLiteral("警告"), MsgKind::Warning, buttons), expected);
    QCOMPARE(title, QStringLiteral("警告"));
    QCOMPARE(text, QStringLiteral("正文"));
    QCOMPARE(count, buttonCount);
}

// Escape means Cancel where the box has that button, and No in a box with just Yes and No.
void TestSharedDialogs::realMessageBoxEscape()
{
    DialogScript::disable();
    whenModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(ShowMsgBox(QStringLiteral("?"), QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::YesNo),
             int(mrNo));
    whenModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(ShowMsgBox(QStringLiteral("?"), QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel),
             int(mrCancel));
}

// A default of 0 asks for none, and the box then chooses: OK for OK and Cancel, but No for Yes and
// No. A requested button that the box lacks is ignored, so Cancel on a box with OK alone ends as
// OK.
void TestSharedDialogs::realMessageBoxEnter_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK and Cancel") << MsgButtons::OkCancel << 0 << int(mrOk);
    QTest::newRow("OK and Cancel, Cancel the default") << MsgButtons::OkCancel << int(mrCancel) << int(mrCancel);
    QTest::newRow("Yes and No") << MsgButtons::YesNo << 0 << int(mrNo);
    QTest::newRow("Yes and No, Yes the default") << MsgButtons::YesNo << int(mrYes) << int(mrYes);
    QTest::newRow("a default the box does not have") << MsgButtons::OK << int(mrCancel) << int(mrOk);
}

void TestSharedDialogs::realMessageBoxEnter()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, expected);
    // The script records the button Enter would press.
    ShowMsgBox(QStringLiteral("?"), QStringLiteral("提示"), MsgKind::Confirmation, buttons, defaultButton);
    QCOMPARE(DialogScript::last().defaultButton, expected);
    DialogScript::disable();
    whenModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
    QCOMPARE(ShowMsgBox(QStringLiteral("?"), QStringLiteral("提示"), MsgKind::Confirmation, buttons, defaultButton),
             expected);
}

void TestSharedDialogs::inputDialog()
{
    TInputDialog dialog;
    // An answer and then a cancel, used by the two Execute() calls in that order.
    DialogScript::queueInput(QStringLiteral("新列表"));
    DialogScript::queueInputCancel();
    QString value = QStringLiteral("旧");
    QVERIFY(dialog.Execute(QStringLiteral("提示"), QStringLiteral("请输入显示列表名！"), value));
    QCOMPARE(value, QStringLiteral("新列表"));
    QVERIFY(!dialog.Execute(QStringLiteral("提示"), QStringLiteral("请输入显示列表名！"), value));
    QCOMPARE(value, QStringLiteral("新列表")); // a cancel leaves the value
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::Input);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QStringLiteral("请输入显示列表名！"));
    // For an input dialog the folder field of the record holds the text the box started with.
    QCOMPARE(shown.at(0).folder, QStringLiteral("旧"));
    QCOMPARE(shown.at(1).result, 0);

    // The real dialog: type and press OK.
    DialogScript::disable();
    // The box must open with the value passed in, here the one left by the scripted part. Return
    // in the edit field then accepts the dialog.
    whenModal([](QWidget *box) {
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("新列表"));
        edit->setText(QStringLiteral("客户列表"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(dialog.Execute(QStringLiteral("提示"), QStringLiteral("名称"), value));
    QCOMPARE(value, QStringLiteral("客户列表"));
}

void TestSharedDialogs::openDialogStartsAndReturnsInItsFolder()
{
    TPubFileDialog dialog(TPubFileDialog::Open, ConfigKey::OpenPath, QStringLiteral("Open file"));
    QCOMPARE(dialog.Filter, QStringLiteral("All files|*.*"));
    QCOMPARE(dialog.startFolder(), AppPath()); // default
    const QString folder = m_home->file(QStringLiteral("imports/"));
    // The folder has to exist, because startFolder() turns to AppPath() when the stored one does
    // not. The file numbers.txt is never created: a scripted answer is not checked against the
    // disk.
    QVERIFY(QDir().mkpath(folder));
    DialogScript::queueOpenFileName(folder + QStringLiteral("numbers.txt"));
    dialog.Filter = QStringLiteral("文本文件(*.txt)|*.txt|CSV文件|*.csv");
    dialog.FilterIndex = 2;
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName, folder + QStringLiteral("numbers.txt"));
    // What is stored is the folder part of the chosen name, with its closing slash, and the next
    // start begins there.
    QCOMPARE(Config::text(ConfigKey::OpenPath), folder);
    QCOMPARE(dialog.startFolder(), folder);
    const ShownDialog shown = DialogScript::last();
    QCOMPARE(shown.type, ShownDialog::OpenFile);
    QCOMPARE(shown.caption, QStringLiteral("Open file"));
    QCOMPARE(shown.filter, QStringLiteral("文本文件(*.txt)|*.txt|CSV文件|*.csv"));
    QCOMPARE(shown.filterIndex, 2);
    // The record keeps the folder the dialog started in, not the one it stored afterwards.
    QCOMPARE(shown.folder, AppPath());

    // Cancelled: the folder of the file name it still holds goes back too.
    QVERIFY(Config::setText(ConfigKey::OpenPath, m_home->path()));
    DialogScript::queueOpenFileName(QString());
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName, folder + QStringLiteral("numbers.txt"));
    QCOMPARE(Config::text(ConfigKey::OpenPath), folder);
    // The save dialog keeps its own folder.
    TPubFileDialog save(TPubFileDialog::Save, ConfigKey::SavePath, QStringLiteral("Save file"));
    QCOMPARE(save.startFolder(), AppPath());

    // A folder that is gone starts in AppPath.
    QVERIFY(Config::setText(ConfigKey::OpenPath, m_home->file(QStringLiteral("gone/"))));
    QCOMPARE(dialog.startFolder(), AppPath());
}

void TestSharedDialogs::saveDialogAddsTheExtension()
{
    TPubFileDialog dialog(TPubFileDialog::Save, ConfigKey::SavePath, QStringLiteral("Save file"));
    dialog.DefaultExt = QStringLiteral("xls");
    // The name has no extension, so out/records becomes out/records.xls and out/ is stored under
    // the save key. The open key still gives its default, which shows that the two are kept apart.
    DialogScript::queueSaveFileName(m_home->file(QStringLiteral("out/records")));
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName, m_home->file(QStringLiteral("out/records.xls")));
    QCOMPARE(Config::text(ConfigKey::SavePath), m_home->file(QStringLiteral("out/")));
    QCOMPARE(Config::text(ConfigKey::OpenPath), AppPath());
}

void TestSharedDialogs::folderChooser()
{
    DialogScript::queueFolder(m_home->file(QStringLiteral("x")));
    // Goes in as the folder to start from and comes back as the choice.
    QString folder = m_home->path();
    QVERIFY(SelectFolder(QStringLiteral("请选择备份路径"), folder));
    QCOMPARE(folder, m_home->file(QStringLiteral("x")));
    QCOMPARE(DialogScript::last().folder, m_home->path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued")));
    // With nothing queued the chooser counts as cancelled, returns false and leaves the variable
    // as it was.
    QVERIFY(!SelectFolder(QStringLiteral("请选择备份路径"), folder));
    QCOMPARE(folder, m_home->file(QStringLiteral("x")));
}

void TestSharedDialogs::progressDialog()
{
    TProgressDialog progress;
    QCOMPARE(progress.label(), QStringLiteral("正在发送短信..."));
    // The script plays the user who presses cancel when the position reaches 40. The loop
    // therefore passes 0, 10, 20 and 30 and stops at 40; stoppedAt would stay -1 if the cancel
    // never came.
    DialogScript::cancelProgressAt(40);
    progress.setRange(0, 100);
    progress.Show();
    int stoppedAt = -1;
    for (int i = 0; i <= 100; i += 10) {
        progress.setPosition(i);
        if (progress.isCancelled()) {
            stoppedAt = i;
            break;
        }
    }
    QCOMPARE(stoppedAt, 40);
    // Set after the cancel, yet it is the text found in the record: the record follows the label
    // and does not keep the one from Show().
    progress.setLabel(QStringLiteral("正在保存..."));
    progress.Close();
    const ShownDialog shown = DialogScript::last();
    QCOMPARE(shown.type, ShownDialog::Progress);
    QCOMPARE(shown.caption, QStringLiteral("墨云"));
    QCOMPARE(shown.text, QStringLiteral("正在保存..."));
    // For a progress dialog the result is the last position reached.
    QCOMPARE(shown.result, 40);
    // Shown again: not cancelled any more.
    progress.Show();
    // Passes 40 without being cancelled, so the scripted cancel worked once and Show() cleared the
    // flag.
    progress.setPosition(100);
    QVERIFY(!progress.isCancelled());
    QCOMPARE(progress.position(), 100);
    // A position beyond the range is held at its maximum, so 500 becomes 100.
    progress.setPosition(500);
    QCOMPARE(progress.position(), 100);
}

void TestSharedDialogs::realProgressDialogCancels()
{
    DialogScript::disable();
    TProgressDialog progress;
    progress.setRange(0, 10);
    progress.Show();
    QWidget *window = shownProgressWindow();
    QVERIFY(window);
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowTitle(), QStringLiteral("墨云"));
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("btnProgressCancel"));
    QVERIFY(cancel);
    // The button raises a flag that the working loop has to ask for through isCancelled(). Hiding
    // the window is the close button's task, tried below.
    cancel->click();
    QVERIFY(progress.isCancelled());
    window->findChild<QPushButton *>(QStringLiteral("btnProgressClose"))->click();
    QVERIFY(!window->isVisible());
}

void TestSharedDialogs::progressWithoutCloseOnlyCancels()
{
    DialogScript::disable();
    TProgressDialog progress;
    int cancels = 0;
    // Counts the calls, because isCancelled() alone could not show that a second attempt is
    // reported again.
    progress.setOnCancel([&cancels] { ++cancels; });
    // Set before Show(), and it holds for that one showing: the later Close() and Show() bring the
    // button back.
    progress.setCloseOffered(false);
    progress.Show();
    QWidget *window = shownProgressWindow();
    QVERIFY(window);
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("btnProgressClose"))->isVisible());
    // Esc and the frame's close cannot hide the only way to stop the work: they cancel it.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(progress.isCancelled());
    QCOMPARE(cancels, 1);
    // The frame's close is refused like Escape and reported as a second cancel, so the count goes
    // from 1 to 2.
    window->close();
    QVERIFY(window->isVisible());
    QCOMPARE(cancels, 2);
    // A question asked during the work comes up above the dialog that stays on top.
    QWidget *parent = nullptr;
    whenModal([&parent](QWidget *box) {
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    ShowMsgBox(QStringLiteral("继续？"), QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::YesNo);
    QCOMPARE(parent, window);
    // Closed, the next work is offered "关闭" again, and Esc hides the dialog.
    progress.Close();
    progress.Show();
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("btnProgressClose"))->isVisible());
    // With the close button on offer, Escape hides the window and is not a cancel, which is why
    // the count stays at 2.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(cancels, 2);
}

void TestSharedDialogs::baseDialogKeyboard()
{
    // The dialog deletes itself when closed. QPointer turns null at that moment, so the test can
    // check for it without touching freed memory. The child widgets belong to the dialog and go
    // with it.
    QPointer<TfrmBase> dialog = new TfrmBase;
    auto *layout = new QVBoxLayout(dialog);
    auto *first = new QLineEdit(dialog);
    auto *second = new QLineEdit(dialog);
    auto *memo = new QPlainTextEdit(dialog);
    auto *ok = new QPushButton(QStringLiteral("确定"), dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(memo);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    dialog->show();
    // Keyboard focus needs a window that is on screen and active, so the test waits before it
    // gives focus to the first field.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    // In a single-line field Return works like Tab and moves on to the next widget. Qt has a
    // separate key code for Enter on the number pad, so that one is tried on the second field.
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Return); // a new line, the focus stays
    QVERIFY(memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
    // On a button Return clicks it once; the dialog neither moves the focus on instead nor closes.
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(dialog); // Enter did not close it
    QTest::keyClick(second, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    // Deletion waits for the event loop, so the check is repeated while events are processed.
    QTRY_VERIFY(dialog.isNull()); // freed when closed
}

void TestSharedDialogs::baseDialogIsCentredAndFreedWhenClosed()
{
    QPointer<TfrmBase> dialog = new TfrmBase;
    dialog->resize(300, 200);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Sums the horizontal and vertical distance, so 2 pixels off both ways still passes. The slack
    // allows for rounding and the window frame.
    QVERIFY2((dialog->frameGeometry().center() - centre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2")
                            .arg(dialog->frameGeometry().center().x())
                            .arg(dialog->frameGeometry().center().y())));
    dialog->removeBorderIcons();
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    // Closing from code still works after the close button has been removed from the frame, and it
    // frees the dialog just as Escape does.
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestSharedDialogs)
#include "TestSharedDialogs.moc"
