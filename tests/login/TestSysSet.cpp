// The system settings dialog: the desktop entries for starting with the
// session, the desktop and the quick-launch bar under a scratch XDG home,
// the birthday switch, and the login settings carried through unchanged.

#include "LoginTestSupport.h"

#include "app/Shell.h"
#include "app/ui/SysSet.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Every folder the shell helpers use points into the scratch home.
struct XdgHome {
    QByteArray saved[3];
    static constexpr const char *Variables[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS"};

    explicit XdgHome(const ScratchHome &home, bool machineFolderWritable)
    {
        for (int i = 0; i < 3; ++i)
            saved[i] = qgetenv(Variables[i]);
        qputenv("HOME", home.file(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.file(QStringLiteral("home/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", home.file(QStringLiteral("etc-xdg")).toLocal8Bit());
        QDir().mkpath(home.file(QStringLiteral("home")));
        if (machineFolderWritable)
            QDir().mkpath(home.file(QStringLiteral("etc-xdg/autostart")));
    }
    ~XdgHome()
    {
        for (int i = 0; i < 3; ++i)
            saved[i].isNull() ? qunsetenv(Variables[i]) : qputenv(Variables[i], saved[i]);
    }
};

class TestSysSet : public QObject
{
    Q_OBJECT

    static QString machineEntry() { return MachineAutostartFolder() + ShortcutFileName(); }
    static QString startupEntry() { return CommonStartupFolder() + ShortcutFileName(); }
    static QString desktopEntry() { return CommonDesktopFolder() + ShortcutFileName(); }
    static QString quickLaunchEntry() { return QuickLaunchFolder() + ShortcutFileName(); }

    static QCheckBox *box(QWidget *dialog, const char *name) { return child<QCheckBox>(dialog, name); }

    // Opens the dialog, lets the test set it up, presses the button, and
    // returns what ShowSysSet returned.
    template<typename Setup>
    static bool runDialog(Setup setup, const char *button = "btnOK")
    {
        QTimer::singleShot(0, [setup, button] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<TfrmSysSet *>(dialog));
            setup(dialog);
            QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
            if (QApplication::activeModalWidget() == dialog) // left open by an error
                QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        return ShowSysSet();
    }

private slots:
    void initTestCase() { QuietTestOutput(); }

    void pagesAndControls()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        auto *dialog = new TfrmSysSet;
        QPointer<TfrmSysSet> guard(dialog);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("系统设置"));
        auto *pages = child<QTabWidget>(dialog, "pgcSysSet");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("登录设置"));
        QCOMPARE(pages->tabText(1), QStringLiteral("启动设置"));
        QCOMPARE(pages->tabText(2), QStringLiteral("其它设置"));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(child<QPushButton>(dialog, "btnAddNewUser")->text(), QStringLiteral("网络设置[&N]"));
        QVERIFY(child<QWidget>(dialog, "edtUserName")->isHidden());
        QVERIFY(child<QWidget>(dialog, "EdtPassWord")->isHidden());
        QVERIFY(box(dialog, "CRBSavePassWord")->isHidden());
        QVERIFY(box(dialog, "CRBAutoLogin")->isHidden());
        QCOMPARE(box(dialog, "CRboxAutoRun")->text(), QStringLiteral("自动运行"));
        QCOMPARE(box(dialog, "CRboxDesktopLnk")->text(), QStringLiteral("创建桌面快捷方式"));
        QCOMPARE(box(dialog, "CRboxQuickLaunch")->text(), QStringLiteral("创建快速启动栏快捷方式"));
        QCOMPARE(box(dialog, "chkBirthdayRemind")->text(), QStringLiteral("生日提醒"));
        QVERIFY(box(dialog, "chkBirthdayRemind")->isChecked()); // reminders are on by default
        dialog->close();                                        // frees itself
        QTRY_VERIFY(guard.isNull());
    }

    // Enter on a check box goes on to the next control and leaves the box as
    // it was; Space ticks it.
    void enterMovesOnFromACheckBox()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        auto *dialog = new TfrmSysSet;
        QPointer<TfrmSysSet> guard(dialog);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        child<QTabWidget>(dialog, "pgcSysSet")->setCurrentIndex(1);
        QCheckBox *autoRun = box(dialog, "CRboxAutoRun");
        autoRun->setFocus();
        QTRY_VERIFY(autoRun->hasFocus());
        QTest::keyClick(autoRun, Qt::Key_Return);
        QVERIFY(!autoRun->isChecked());
        QCOMPARE(QApplication::focusWidget(), box(dialog, "CRboxDesktopLnk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!box(dialog, "CRboxDesktopLnk")->isChecked());
        QCOMPARE(QApplication::focusWidget(), box(dialog, "CRboxQuickLaunch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(box(dialog, "CRboxQuickLaunch")->isChecked());
        QVERIFY(dialog->isVisible());
        dialog->close();
        QTRY_VERIFY(guard.isNull());
    }

    // Ticked: the machine-wide entry (the folder may be written), the desktop
    // and the quick-launch entries, all starting this program; the next
    // opening shows them ticked; unticked, every file goes again.
    void shortcutsRoundTrip()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        QVERIFY(runDialog([](QWidget *dialog) {
            QVERIFY(!box(dialog, "CRboxAutoRun")->isChecked());
            QVERIFY(!box(dialog, "CRboxDesktopLnk")->isChecked());
            QVERIFY(!box(dialog, "CRboxQuickLaunch")->isChecked());
            box(dialog, "CRboxAutoRun")->setChecked(true);
            box(dialog, "CRboxDesktopLnk")->setChecked(true);
            box(dialog, "CRboxQuickLaunch")->setChecked(true);
        }));
        const QString program = QCoreApplication::applicationFilePath();
        QCOMPARE(DesktopEntryExec(machineEntry()), program);
        QVERIFY(!QFile::exists(startupEntry()));
        QCOMPARE(DesktopEntryExec(desktopEntry()), program);
        QCOMPARE(DesktopEntryExec(quickLaunchEntry()), program);
        QVERIFY(desktopEntry().startsWith(env.home.path()));
        QVERIFY(quickLaunchEntry().startsWith(env.home.path()));

        QVERIFY(runDialog([](QWidget *dialog) {
            QVERIFY(box(dialog, "CRboxAutoRun")->isChecked());
            QVERIFY(box(dialog, "CRboxDesktopLnk")->isChecked());
            QVERIFY(box(dialog, "CRboxQuickLaunch")->isChecked());
            box(dialog, "CRboxAutoRun")->setChecked(false);
            box(dialog, "CRboxDesktopLnk")->setChecked(false);
            box(dialog, "CRboxQuickLaunch")->setChecked(false);
        }));
        QVERIFY(!QFile::exists(machineEntry()));
        QVERIFY(!QFile::exists(desktopEntry()));
        QVERIFY(!QFile::exists(quickLaunchEntry()));

        QVERIFY(runDialog([](QWidget *dialog) {
            QVERIFY(!box(dialog, "CRboxAutoRun")->isChecked());
            QVERIFY(!box(dialog, "CRboxDesktopLnk")->isChecked());
            QVERIFY(!box(dialog, "CRboxQuickLaunch")->isChecked());
        }));
    }

    // With no machine-wide folder to write, starting with the session falls
    // back to the user's autostart entry, and the dialog then shows it ticked.
    void autoRunFallsBackToTheUserAutostartFolder()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, false);
        QVERIFY(runDialog([](QWidget *dialog) { box(dialog, "CRboxAutoRun")->setChecked(true); }));
        QVERIFY(!QFile::exists(machineEntry()));
        QVERIFY(!QDir(MachineAutostartFolder()).exists()); // never created
        QCOMPARE(DesktopEntryExec(startupEntry()), QCoreApplication::applicationFilePath());
        QVERIFY(runDialog([](QWidget *dialog) {
            QVERIFY(box(dialog, "CRboxAutoRun")->isChecked());
            box(dialog, "CRboxAutoRun")->setChecked(false);
        }));
        QVERIFY(!QFile::exists(startupEntry()));
    }

    void untouchedDialogRewritesTheSameLoginSettings()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("张三")));
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("记住的密码")));
        QVERIFY(runDialog([](QWidget *) {}));
        QCOMPARE(Config::text(ConfigKey::DefaultUserName), QStringLiteral("张三"));
        QVERIFY(Config::flag(ConfigKey::SavePassWord));
        QVERIFY(Config::flag(ConfigKey::AutoLogin));
        QCOMPARE(Config::secret(ConfigKey::PassWord), QStringLiteral("记住的密码"));
        QVERIFY(Config::flag(ConfigKey::BirthdayRemind));
        QVERIFY(!QFile::exists(desktopEntry()));
    }

    void birthdaySwitchTakesEffectAtOnce()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        QVERIFY(Session::BirthdayRemindOn);
        QVERIFY(runDialog([](QWidget *dialog) { box(dialog, "chkBirthdayRemind")->setChecked(false); }));
        QVERIFY(!Session::BirthdayRemindOn);
        QCOMPARE(ReadIniString(Config::file(), QStringLiteral("SysOption"), QStringLiteral("BirthdayRemind"), {}),
                 QStringLiteral("0"));
        QVERIFY(runDialog([](QWidget *dialog) {
            QVERIFY(!box(dialog, "chkBirthdayRemind")->isChecked());
            box(dialog, "chkBirthdayRemind")->setChecked(true);
        }));
        QVERIFY(Session::BirthdayRemindOn);
        QVERIFY(Config::flag(ConfigKey::BirthdayRemind));
    }

    void cancelWritesNothing()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        QVERIFY(!runDialog(
            [](QWidget *dialog) {
                box(dialog, "CRboxDesktopLnk")->setChecked(true);
                box(dialog, "chkBirthdayRemind")->setChecked(false);
            },
            "btnCancel"));
        QVERIFY(!QFile::exists(desktopEntry()));
        QVERIFY(!QFile::exists(Config::file()));
        QVERIFY(Session::BirthdayRemindOn);
    }

    // A shortcut that cannot be written is reported; the settings are then
    // not written and the dialog stays open.
    void shortcutFailureIsReportedAndSkipsTheSettings()
    {
        LoginEnvironment env;
        XdgHome xdg(env.home, true);
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("before")));
        // The desktop folder is a file: nothing can be created in it.
        QFile blocker(env.home.file(QStringLiteral("home/Desktop")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // OK leaves it open, so the helper has to cancel it: ShowSysSet is false.
        QVERIFY(!runDialog([](QWidget *dialog) {
            box(dialog, "CRboxDesktopLnk")->setChecked(true);
            box(dialog, "chkBirthdayRemind")->setChecked(false);
            child<QWidget>(dialog, "edtUserName")->setProperty("text", QStringLiteral("after"));
        }));
        const QList<ShownDialog> boxes = DialogScript::shown(ShownDialog::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).kind, int(MsgKind::Error));
        QCOMPARE(Config::text(ConfigKey::DefaultUserName), QStringLiteral("before"));
        QVERIFY(Session::BirthdayRemindOn);
    }
};

QTEST_MAIN(TestSysSet)
#include "TestSysSet.moc"
