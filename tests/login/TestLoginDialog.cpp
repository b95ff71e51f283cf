// The login dialog against the gateway simulator over TCP: account states,
// wrong passwords, an unreachable gateway, offline use and auto-login.

#include "LoginTestSupport.h"

#include "app/ui/Login.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TestLoginDialog : public QObject
{
    Q_OBJECT

    static QString stored(const char *key)
    {
        return ReadIniString(Config::file(), QStringLiteral("SysOption"), QString::fromLatin1(key),
                             QStringLiteral("<missing>"));
    }

    static void type(TFrmLogin &dialog, const QString &user, const QString &password)
    {
        child<QLineEdit>(&dialog, "edtUserName")->setText(user);
        child<QLineEdit>(&dialog, "EdtPassWord")->setText(password);
    }

    static void clickLogin(TFrmLogin &dialog)
    {
        QTest::mouseClick(child<QPushButton>(&dialog, "btnLogin"), Qt::LeftButton);
    }

private slots:
    void initTestCase() { QuietTestOutput(); }

    void layoutHasTheNamedControls()
    {
        LoginEnvironment env;
        TFrmLogin dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("登录"));
        QCOMPARE(child<QPushButton>(&dialog, "btnLogin")->text(), QStringLiteral("登录[&L]"));
        QCOMPARE(child<QPushButton>(&dialog, "btnCancel")->text(), QStringLiteral("取消[&C]"));
        QCOMPARE(child<QPushButton>(&dialog, "btnOffLine")->text(), QStringLiteral("脱机使用[&O]"));
        QCOMPARE(child<QPushButton>(&dialog, "btnAddNewUser")->text(), QStringLiteral("网络设置[&N]"));
        QCOMPARE(child<QLineEdit>(&dialog, "EdtPassWord")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QLabel>(&dialog, "bsSkinLinkLabel1")->text().contains(QStringLiteral("忘记密码？")));
        QVERIFY(child<QLabel>(&dialog, "bsSkinLinkLabel2")->text().contains(QStringLiteral("注册账号")));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        dialog.show();
        QVERIFY(child<QCheckBox>(&dialog, "CRBSavePassWord")->isHidden());
        QVERIFY(child<QCheckBox>(&dialog, "CRBAutoLogin")->isHidden());
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&dialog, "EdtPassWord"));
    }

    void bannerChangesUnderTheMouse()
    {
        LoginEnvironment env;
        TFrmLogin dialog;
        dialog.show();
        auto *banner = child<QLabel>(&dialog, "bsPngImageView1");
        const qint64 normal = banner->pixmap().cacheKey();
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(banner, &enter);
        const qint64 hovered = banner->pixmap().cacheKey();
        QVERIFY(hovered != normal);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(banner, &leave);
        QCOMPARE(banner->pixmap().cacheKey(), normal);
    }

    void refusingAccountStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("1 not activated") << 1 << QStringLiteral("账号未激活，请联系客服！");
        QTest::newRow("3 disabled") << 3 << QStringLiteral("账号已停用，请联系客服！");
        QTest::newRow("4 invalid") << 4 << QStringLiteral("非法账号！");
    }

    void refusingAccountStates()
    {
        QFETCH(int, state);
        QFETCH(QString, message);
        LoginEnvironment env;
        env.addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"), state);
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QStringLiteral(" bob "), QStringLiteral(" pw-bob "));
        clickLogin(dialog);

        QCOMPARE(shownMessages(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QVERIFY(!Session::IsOnline);
        // The session keeps what was typed, trimmed, whatever the outcome.
        QCOMPARE(Session::LoginName, QStringLiteral("bob"));
        QCOMPARE(Session::LoginPassword, QStringLiteral("pw-bob"));
        QCOMPARE(stored("DefaultUserName"), QStringLiteral("<missing>"));
        QCOMPARE(env.journalCommands(), QStringList{QStringLiteral("Login:bob")});
    }

    void acceptedAccountStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("onlineBefore");
        QTest::addColumn<bool>("onlineAfter");
        QTest::newRow("2 in service") << 2 << false << true;
        QTest::newRow("0 stays offline") << 0 << false << false;
        QTest::newRow("5 stays offline") << 5 << false << false;
        QTest::newRow("5 keeps online") << 5 << true << true;
    }

    void acceptedAccountStates()
    {
        QFETCH(int, state);
        QFETCH(bool, onlineBefore);
        QFETCH(bool, onlineAfter);
        LoginEnvironment env;
        env.addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"), state);
        Session::IsOnline = onlineBefore;
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QStringLiteral("  carol"), QStringLiteral("pw-carol  "));
        clickLogin(dialog);

        QCOMPARE(shownMessages(), QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Session::IsOnline, onlineAfter);
        QCOMPARE(Session::LoginName, QStringLiteral("carol"));
        QCOMPARE(Session::LoginPassword, QStringLiteral("pw-carol"));
        QCOMPARE(stored("DefaultUserName"), QStringLiteral("carol"));
        QCOMPARE(stored("SavePassWord"), QStringLiteral("0"));
        QCOMPARE(stored("AutoLogin"), QStringLiteral("0"));
        QCOMPARE(stored("PassWord"), QStringLiteral("<missing>"));
    }

    void missingNameOrPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no account") << QStringLiteral("   ") << QStringLiteral("x")
                                    << QStringLiteral("请选择登录账号！") << QStringLiteral("edtUserName");
        QTest::newRow("no password") << QStringLiteral("alice") << QStringLiteral("  ")
                                     << QStringLiteral("请输入登录密码！") << QStringLiteral("EdtPassWord");
    }

    void missingNameOrPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        LoginEnvironment env;
        TFrmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        type(dialog, user, password);
        clickLogin(dialog);
        QCOMPARE(shownMessages(), QStringList{message});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(env.sim.journalSize(), 0);
    }

    void wrongPasswordShowsTheResultText()
    {
        LoginEnvironment env;
        TFrmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), QStringLiteral("wrong-one"));
        clickLogin(dialog);
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("用户名或密码错误")});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
        QCOMPARE(DialogScript::last().caption, QStringLiteral("提示"));
        QVERIFY(dialog.isVisible());
        auto *password = child<QLineEdit>(&dialog, "EdtPassWord");
        QCOMPARE(QApplication::focusWidget(), password);
        QCOMPARE(password->selectedText(), QStringLiteral("wrong-one"));
        QVERIFY(!Session::IsOnline);
        QCOMPARE(Session::LoginPassword, QStringLiteral("wrong-one"));

        // The right one then logs in from the same dialog.
        password->setText(QString::fromLatin1(LoginEnvironment::Password));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(Session::IsOnline);
    }

    // Enter in the password box logs in once: a refused login shows its
    // message once and sends one request, not a second one through the
    // dialog's default button.
    void enterInThePasswordBoxLogsInOnce_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("wrong password") << QStringLiteral("wrong-one") << QStringLiteral("用户名或密码错误") << 1;
        QTest::newRow("no password") << QString() << QStringLiteral("请输入登录密码！") << 0;
    }

    void enterInThePasswordBoxLogsInOnce()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, requests);
        LoginEnvironment env;
        DialogScript::clearShown();
        TFrmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), password);
        auto *box = child<QLineEdit>(&dialog, "EdtPassWord");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(shownMessages(), QStringList{message});
        QCOMPARE(env.sim.journalSize(), requests);
        QVERIFY(dialog.isVisible());
    }

    // No gateway: the message of code 1 only, and the dialog stays; offline
    // use then starts the program without sending anything more.
    void unreachableGatewayThenOffline()
    {
        LoginEnvironment env;
        env.sim.stop();
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), QString::fromLatin1(LoginEnvironment::Password));
        clickLogin(dialog);
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("通讯失败")});
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOffLine"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!Session::IsOnline);
    }

    void answerThatNeverComesCountsAsCommunicationFailure()
    {
        LoginEnvironment env;
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        env.sim.setFaults(faults);
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), QString::fromLatin1(LoginEnvironment::Password));
        clickLogin(dialog);
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("通讯失败")});
        QVERIFY(dialog.isVisible());
        QVERIFY(!Session::IsOnline);
    }

    // A gateway that never answers: the dialog stays painted while it waits,
    // its controls locked but for "取消", which closes it at once, with no
    // message about the login nobody waits for any more.
    void silentGatewayLeavesTheDialogAnsweringAndCancelEndsAtOnce()
    {
        LoginEnvironment env;
        env.dm->BCS_API()->ReadTimeoutMs = 120000; // a cancel that did not work would wait this long
        SimFaults faults;
        faults.silent = true;
        env.sim.setFaults(faults);
        TFrmLogin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), QString::fromLatin1(LoginEnvironment::Password));
        WhileWaiting seen;
        bool lockedButCancel = false;
        seen.then = [&] {
            lockedButCancel = !child<QPushButton>(&dialog, "btnLogin")->isEnabled() &&
                              !child<QPushButton>(&dialog, "btnOffLine")->isEnabled() &&
                              child<QPushButton>(&dialog, "btnCancel")->isEnabled();
            QTest::mouseClick(child<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
        };
        WatchWhileTheGatewayWaits(env.sim, &dialog, 1, seen);
        QElapsedTimer clock;
        clock.start();
        clickLogin(dialog); // returns once the exchange is over
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(seen.sawTheRequest);
        QVERIFY(seen.paints > 0);
        QVERIFY(lockedButCancel);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(shownMessages(), QStringList());
        QVERIFY(!Session::IsOnline);
    }

    void offlineUseSendsNothing()
    {
        LoginEnvironment env;
        Session::IsOnline = true;
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QString::fromLatin1(LoginEnvironment::Account), QString::fromLatin1(LoginEnvironment::Password));
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOffLine"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!Session::IsOnline);
        QTest::qWait(100); // anything sent would have reached the simulator by now
        QCOMPARE(env.sim.journalSize(), 0);
        QCOMPARE(shownMessages(), QStringList());
        QVERIFY(!QFile::exists(Config::file()));
    }

    void cancelClosesNotConfirmed()
    {
        LoginEnvironment env;
        TFrmLogin dialog;
        dialog.show();
        QTest::mouseClick(child<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(env.sim.journalSize(), 0);
    }

    void rememberedAccountFillsTheDialog()
    {
        LoginEnvironment env;
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("alice")));
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("secret1")));
        TFrmLogin dialog;
        QCOMPARE(child<QLineEdit>(&dialog, "edtUserName")->text(), QStringLiteral("alice"));
        QCOMPARE(child<QLineEdit>(&dialog, "EdtPassWord")->text(), QStringLiteral("secret1"));
        QVERIFY(child<QCheckBox>(&dialog, "CRBSavePassWord")->isChecked());
        QVERIFY(!child<QCheckBox>(&dialog, "CRBAutoLogin")->isChecked());
        QVERIFY(!child<QTimer>(&dialog, "Timer1")->isActive());

        // A stored password only counts while SavePassWord is on.
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, false));
        TFrmLogin again;
        QCOMPARE(child<QLineEdit>(&again, "EdtPassWord")->text(), QString());
    }

    // The hidden check boxes carry the stored choices through a login, and
    // the password typed is the one remembered (protected).
    void successfulLoginRemembersThePassword()
    {
        LoginEnvironment env;
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("old-remembered")));
        TFrmLogin dialog;
        dialog.show();
        type(dialog, QStringLiteral("alice "), QStringLiteral(" secret1 "));
        clickLogin(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("SavePassWord"), QStringLiteral("1"));
        QCOMPARE(stored("AutoLogin"), QStringLiteral("0"));
        QVERIFY(!stored("PassWord").contains(QStringLiteral("secret1")));
        QCOMPARE(Config::secret(ConfigKey::PassWord), QStringLiteral("secret1"));
    }

    void autoLoginWithARememberedPassword()
    {
        LoginEnvironment env;
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("alice")));
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("secret1")));
        TFrmLogin dialog;
        auto *timer = child<QTimer>(&dialog, "Timer1");
        QCOMPARE(timer->interval(), 200);
        QVERIFY(timer->isActive());
        dialog.show();
        QCOMPARE(env.sim.journalSize(), 0); // not before the timer fires
        QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 5000);
        QVERIFY(!timer->isActive());
        QVERIFY(Session::IsOnline);
        QCOMPARE(env.journalCommands(), QStringList{QStringLiteral("Login:alice")});
        QCOMPARE(stored("AutoLogin"), QStringLiteral("1"));
        QCOMPARE(shownMessages(), QStringList());
    }

    void autoLoginWithoutARememberedPasswordAsksForIt()
    {
        LoginEnvironment env;
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("alice")));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("secret1"))); // ignored: SavePassWord is off
        TFrmLogin dialog;
        dialog.show();
        QTRY_COMPARE_WITH_TIMEOUT(shownMessages(), QStringList{QStringLiteral("请输入登录密码！")}, 5000);
        QVERIFY(dialog.isVisible());
        QVERIFY(!child<QTimer>(&dialog, "Timer1")->isActive());
        QCOMPARE(env.sim.journalSize(), 0);
        QTest::qWait(400); // the timer fired once only
        QCOMPARE(shownMessages().size(), 1);
    }

    // "网络设置[&N]" opens the network settings dialog over the login dialog.
    void networkSettingsFromTheLoginDialog()
    {
        LoginEnvironment env;
        TFrmLogin dialog;
        dialog.show();
        QString opened;
        QTimer::singleShot(0, [&opened] {
            QWidget *netSet = QApplication::activeModalWidget();
            QVERIFY(netSet);
            opened = QString::fromLatin1(netSet->metaObject()->className());
            QTest::keyClick(netSet, Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(&dialog, "btnAddNewUser"), Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("TfrmNetSet"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(env.sim.journalSize(), 0);
    }

    // ShowLogin is modal and ends with the dialog's outcome.
    void showLoginReturnsTheOutcome()
    {
        LoginEnvironment env;
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::mouseClick(child<QPushButton>(dialog, "btnOffLine"), Qt::LeftButton);
        });
        QVERIFY(ShowLogin(LoginOccasion::Again));
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!ShowLogin(LoginOccasion::Again));
    }
};

QTEST_MAIN(TestLoginDialog)
#include "TestLoginDialog.moc"
