// The change-password dialog against the gateway simulator, and the lock
// screen: its pictures, its panel, its animations, and that nothing but the
// session password closes it.

#include "LoginTestSupport.h"

#include "app/ui/EditPassWord.h"
#include "app/ui/LockSys.h"
#include "platform/ConfigKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

class TestPasswordAndLock : public QObject
{
    Q_OBJECT

    static void fill(TFrmEditPassWord &dialog, const QString &former, const QString &fresh, const QString &checkout)
    {
        child<QLineEdit>(&dialog, "edtFormerPassword")->setText(former);
        child<QLineEdit>(&dialog, "EdtNewPassWord")->setText(fresh);
        child<QLineEdit>(&dialog, "EdtCheckout")->setText(checkout);
    }

    static void loggedIn(LoginEnvironment &env)
    {
        Q_UNUSED(env);
        Session::LoginName = QString::fromLatin1(LoginEnvironment::Account);
        Session::LoginPassword = QString::fromLatin1(LoginEnvironment::Password);
        Session::IsOnline = true;
    }

    static bool loginWorks(LoginEnvironment &env, const QString &password)
    {
        TLoginResponse response;
        env.dm->BCS_API()->Login(QString::fromLatin1(LoginEnvironment::Account), password, response);
        return response.Result == 0;
    }

    static bool writePicture(const QString &file, const QColor &color)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        return image.save(file);
    }

    // Close to the colour: the pictures went through JPEG.
    static bool isMostly(const QColor &shown, Qt::GlobalColor expected)
    {
        const QColor want(expected);
        return qAbs(shown.red() - want.red()) < 16 && qAbs(shown.green() - want.green()) < 16 &&
               qAbs(shown.blue() - want.blue()) < 16;
    }

    static bool unlock(TLockSysFrm &lock, const QString &password)
    {
        child<QLineEdit>(&lock, "EdtPassWord")->setText(password);
        QTest::mouseClick(child<QPushButton>(&lock, "btnLogin"), Qt::LeftButton);
        return lock.isUnlocked();
    }

private slots:
    void initTestCase() { QuietTestOutput(); }
    void init() { DialogScript::clearShown(); }

    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("former");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("checkout");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no old") << QString() << QStringLiteral("abcdef") << QStringLiteral("abcdef")
                                << QStringLiteral("请输入原始密码！") << QStringLiteral("edtFormerPassword");
        QTest::newRow("no new") << QStringLiteral("secret1") << QStringLiteral("  ") << QString()
                                << QStringLiteral("请输入新的密码！") << QStringLiteral("EdtNewPassWord");
        QTest::newRow("five letters") << QStringLiteral("secret1") << QStringLiteral("abcde") << QStringLiteral("abcde")
                                      << QStringLiteral("密码长度不得小于六位！") << QStringLiteral("EdtNewPassWord");
        QTest::newRow("Chinese five bytes")
            << QStringLiteral("secret1") << QStringLiteral("墨云1") << QStringLiteral("墨云1")
            << QStringLiteral("密码长度不得小于六位！") << QStringLiteral("EdtNewPassWord");
        QTest::newRow("no confirmation") << QStringLiteral("secret1") << QStringLiteral("abcdef") << QString()
                                         << QStringLiteral("请输入密码校验！") << QStringLiteral("EdtCheckout");
        QTest::newRow("differ") << QStringLiteral("secret1") << QStringLiteral("abcdef") << QStringLiteral("abcdeF")
                                << QStringLiteral("两次密码输入不一致！") << QStringLiteral("EdtNewPassWord");
    }

    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QString, former);
        QFETCH(QString, fresh);
        QFETCH(QString, checkout);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        LoginEnvironment env;
        loggedIn(env);
        TFrmEditPassWord dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        fill(dialog, former, fresh, checkout);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(shownMessages(), QStringList{message});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(env.sim.journalSize(), 0);
        QCOMPARE(Session::LoginPassword, QString::fromLatin1(LoginEnvironment::Password));
    }

    // Six bytes are enough, two of them a Chinese character; the session
    // then holds the new password and the lock screen wants it.
    void changeAtSixBytesThenTheLockWantsTheNewPassword_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::newRow("six letters") << QStringLiteral("abcdef");
        QTest::newRow("two Chinese and two digits") << QStringLiteral("墨云12");
    }

    void changeAtSixBytesThenTheLockWantsTheNewPassword()
    {
        QFETCH(QString, fresh);
        LoginEnvironment env;
        loggedIn(env);
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QString::fromLatin1(LoginEnvironment::Password)));
        {
            TFrmEditPassWord dialog;
            dialog.show();
            fill(dialog, QStringLiteral(" secret1 "), QLatin1Char(' ') + fresh, fresh + QLatin1Char(' '));
            QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
            QCOMPARE(shownMessages(), QStringList{QStringLiteral("成功")});
            QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
            QVERIFY(dialog.isVisible()); // stays open
            QVERIFY(child<QPushButton>(&dialog, "btnOK")->isEnabled());
        }
        QCOMPARE(Session::LoginPassword, fresh);
        QVERIFY(loginWorks(env, fresh));
        QVERIFY(!loginWorks(env, QString::fromLatin1(LoginEnvironment::Password)));
        // The remembered password is not changed by the dialog.
        QCOMPARE(Config::secret(ConfigKey::PassWord), QString::fromLatin1(LoginEnvironment::Password));

        DialogScript::clearShown();
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        QVERIFY(!unlock(lock, QString::fromLatin1(LoginEnvironment::Password)));
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("请正确输入密码！")});
        QVERIFY(lock.isVisible());
        QVERIFY(unlock(lock, QLatin1String("  ") + fresh));
        QTRY_VERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    void wrongOldPasswordKeepsTheSessionPassword()
    {
        LoginEnvironment env;
        loggedIn(env);
        TFrmEditPassWord dialog;
        dialog.show();
        fill(dialog, QStringLiteral("not-it"), QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("用户名或密码错误")});
        QCOMPARE(Session::LoginPassword, QString::fromLatin1(LoginEnvironment::Password));
        QVERIFY(loginWorks(env, QString::fromLatin1(LoginEnvironment::Password)));
    }

    // A failed exchange shows the error's own text, then the message of code 1.
    void failedExchangeShowsBothTexts()
    {
        LoginEnvironment env;
        loggedIn(env);
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        env.sim.setFaults(faults);
        TFrmEditPassWord dialog;
        dialog.show();
        fill(dialog, QStringLiteral("secret1"), QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(shownMessages(), (QStringList{QStringLiteral("ChangePassword error"), QStringLiteral("通讯失败")}));
        const QList<ShownDialog> boxes = DialogScript::shown(ShownDialog::MessageBox);
        QCOMPARE(boxes.at(0).kind, int(MsgKind::Warning));
        QCOMPARE(boxes.at(1).kind, int(MsgKind::Warning));
        QCOMPARE(Session::LoginPassword, QString::fromLatin1(LoginEnvironment::Password));
        QVERIFY(child<QPushButton>(&dialog, "btnOK")->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A slow gateway: the dialog stays painted while the change waits, and
    // the answer is shown as before.
    void slowGatewayLeavesTheDialogAnswering()
    {
        LoginEnvironment env;
        loggedIn(env);
        SimFaults slow;
        slow.answerDelayMs = 400;
        env.sim.setFaults(slow);
        TFrmEditPassWord dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        fill(dialog, QStringLiteral("secret1"), QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
        WhileWaiting seen;
        bool okLocked = false;
        seen.then = [&] { okLocked = !child<QPushButton>(&dialog, "btnOK")->isEnabled(); };
        WatchWhileTheGatewayWaits(env.sim, &dialog, 1, seen);
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        QVERIFY(seen.sawTheRequest);
        QVERIFY(seen.paints > 0);
        QVERIFY(okLocked);
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("成功")});
        QCOMPARE(Session::LoginPassword, QStringLiteral("abcdefg"));
        QVERIFY(child<QPushButton>(&dialog, "btnOK")->isEnabled());
    }

    // "取消" while the gateway stays silent closes the dialog at once; the
    // session password stays, and no message follows.
    void cancelEndsAChangeOnItsWay()
    {
        LoginEnvironment env;
        loggedIn(env);
        env.dm->BCS_API()->ReadTimeoutMs = 120000; // a cancel that did not work would wait this long
        SimFaults silent;
        silent.silent = true;
        env.sim.setFaults(silent);
        TFrmEditPassWord dialog;
        dialog.show();
        fill(dialog, QStringLiteral("secret1"), QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
        WhileWaiting seen;
        seen.then = [&] { QTest::mouseClick(child<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton); };
        WatchWhileTheGatewayWaits(env.sim, &dialog, 1, seen);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(seen.sawTheRequest);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(shownMessages(), QStringList());
        QCOMPARE(Session::LoginPassword, QString::fromLatin1(LoginEnvironment::Password));
    }

    void cancelCloses()
    {
        LoginEnvironment env;
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<TFrmEditPassWord *>(dialog));
            QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
            QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!ShowEditPassWord());
    }

    void lockCoversTheScreen()
    {
        LoginEnvironment env;
        Session::LoginName = QStringLiteral("alice");
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        QCOMPARE(lock.geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(lock.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(lock.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(&lock, "Image1")->geometry(), lock.rect());
        QCOMPARE(child<QLabel>(&lock, "lblUserName")->text(), QStringLiteral("alice"));
        QCOMPARE(TLockSysFrm::current(), &lock);
        QVERIFY(!ShowLockScreen()); // at most one lock window
    }

    // The account name is shown as typed, markup and all.
    void userLabelShowsTheNameAsText()
    {
        LoginEnvironment env;
        Session::LoginName = QStringLiteral("<b>li</b>");
        TLockSysFrm lock;
        auto *label = child<QLabel>(&lock, "lblUserName");
        QCOMPARE(label->text(), Session::LoginName);
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(Session::LoginName));
    }

    void nothingButThePasswordClosesTheLock()
    {
        LoginEnvironment env;
        Session::LoginPassword = QStringLiteral("pw");
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
        QVERIFY(!lock.close());
        QVERIFY(lock.isVisible());
        lock.reject();
        lock.done(QDialog::Accepted);
        QVERIFY(lock.isVisible());
        QVERIFY(!unlock(lock, QStringLiteral("PW")));
        QVERIFY(lock.isVisible());
        QVERIFY(unlock(lock, QStringLiteral("pw")));
        QTRY_VERIFY(!lock.isVisible());
    }

    // A wrong password submitted with Enter is refused once, whether or not
    // the message box takes the mouse off the panel (the panel then
    // narrows); the correct password typed next reaches the box and unlocks.
    void wrongPasswordWithEnterIsRefusedOnce_data()
    {
        QTest::addColumn<bool>("mouseLeavesForTheBox");
        QTest::newRow("mouse stays on the panel") << false;
        QTest::newRow("mouse leaves for the box") << true;
    }

    void wrongPasswordWithEnterIsRefusedOnce()
    {
        QFETCH(bool, mouseLeavesForTheBox);
        LoginEnvironment env;
        Session::LoginPassword = QStringLiteral("pw");
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        auto *panel = child<QFrame>(&lock, "bsSkinPanel1");
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(panel, &enter);
        auto *password = child<QLineEdit>(&lock, "EdtPassWord");

        // The scripted box says it was shown on the debug output: that is
        // when a real box would take the mouse away.
        static QFrame *leavingPanel = nullptr;
        static QtMessageHandler previous = nullptr;
        leavingPanel = mouseLeavesForTheBox ? panel : nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (leavingPanel && text.startsWith(QLatin1String("DialogScript:"))) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(leavingPanel, &leave);
            }
            if (previous)
                previous(type, context, text);
        });
        QTest::keyClicks(password, QStringLiteral("px"));
        QTest::keyClick(password, Qt::Key_Return);
        qInstallMessageHandler(previous);
        leavingPanel = nullptr;

        QCOMPARE(shownMessages(), QStringList{QStringLiteral("请正确输入密码！")});
        QVERIFY(!lock.isUnlocked());
        QCOMPARE(panel->width(), TLockSysFrm::PanelWideWidth);
        QCOMPARE(QApplication::focusWidget(), password);
        QCOMPARE(password->selectedText(), QStringLiteral("px")); // typing replaces it
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(lock.isUnlocked());
        QCOMPARE(shownMessages().size(), 1);
    }

    // Offline without a login attempt the session password is empty: an empty box unlocks.
    void emptySessionPasswordUnlocksWithAnEmptyBox()
    {
        LoginEnvironment env;
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        child<QLineEdit>(&lock, "EdtPassWord")->setText(QStringLiteral("   "));
        QTest::keyClick(child<QLineEdit>(&lock, "EdtPassWord"), Qt::Key_Return);
        QVERIFY(lock.isUnlocked());
        QTRY_VERIFY(!lock.isVisible());
        QCOMPARE(shownMessages(), QStringList());
    }

    void panelWidensUnderTheMouse()
    {
        LoginEnvironment env;
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        auto *panel = child<QFrame>(&lock, "bsSkinPanel1");
        auto *password = child<QLineEdit>(&lock, "EdtPassWord");
        QCOMPARE(panel->width(), TLockSysFrm::PanelNarrowWidth);
        QCOMPARE(panel->geometry().right(), lock.rect().right());
        QVERIFY(!password->isVisible());

        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(panel, &enter);
        QCOMPARE(panel->width(), TLockSysFrm::PanelWideWidth);
        QCOMPARE(panel->geometry().right(), lock.rect().right());
        QVERIFY(password->isVisible());
        QVERIFY(child<QPushButton>(&lock, "btnLogin")->isVisible());

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel, &leave);
        QCOMPARE(panel->width(), TLockSysFrm::PanelNarrowWidth);
    }

    void keyboardOpensThePanel()
    {
        LoginEnvironment env;
        Session::LoginPassword = QStringLiteral("pw");
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        lock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lock));
        auto *password = child<QLineEdit>(&lock, "EdtPassWord");
        QVERIFY(!password->isVisible());
        QTest::keyClick(&lock, Qt::Key_P); // the window itself has the keyboard while the panel is narrow
        QCOMPARE(child<QFrame>(&lock, "bsSkinPanel1")->width(), TLockSysFrm::PanelWideWidth);
        QVERIFY(password->isVisible());
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClick(password, Qt::Key_W);
        QCOMPARE(password->text(), QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(lock.isUnlocked());
    }

    void picturesChangeInTurn()
    {
        LoginEnvironment env;
        const QString folder = env.home.file(QStringLiteral("SysImages"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writePicture(folder + QStringLiteral("/b.jpg"), Qt::blue));
        QVERIFY(writePicture(folder + QStringLiteral("/a.bmp"), Qt::red));
        QVERIFY(writePicture(folder + QStringLiteral("/c.png"), Qt::green)); // not a lock picture
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 0);
        QCOMPARE(lock.pictures().size(), 2);
        QVERIFY(lock.pictures().at(0).endsWith(QStringLiteral("a.bmp")));
        QCOMPARE(lock.pictureIndex(), 0);
        auto *timer = child<QTimer>(&lock, "Timer1");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 10000);
        lock.show();
        auto *image = child<QLabel>(&lock, "Image1");
        const auto centreColour = [image] {
            const QImage shown = image->pixmap().toImage();
            return shown.pixelColor(shown.width() / 2, shown.height() / 2);
        };
        QVERIFY(isMostly(centreColour(), Qt::red));
        // Scaled to fit, proportions kept (64x48 is 4:3).
        const QSize scaled = image->pixmap().size() / image->pixmap().devicePixelRatio();
        QVERIFY(scaled.width() == lock.width() || scaled.height() == lock.height());
        QVERIFY(qAbs(scaled.width() * 3 - scaled.height() * 4) <= 4);

        timer->setInterval(20);
        QTRY_COMPARE(lock.pictureIndex(), 1);
        QVERIFY(isMostly(centreColour(), Qt::blue));
        QTRY_COMPARE(lock.pictureIndex(), 0); // the first again after the last
    }

    void withoutPicturesTheTimerStaysOff()
    {
        LoginEnvironment env;
        TLockSysFrm lock;
        QVERIFY(lock.pictures().isEmpty());
        QVERIFY(!child<QTimer>(&lock, "Timer1")->isActive());
        QVERIFY(child<QLabel>(&lock, "Image1")->pixmap().isNull());
    }

    void everyShowAnimationEndsFullyShown_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < TLockSysFrm::ShowAnimationCount; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }

    void everyShowAnimationEndsFullyShown()
    {
        QFETCH(int, kind);
        LoginEnvironment env;
        TLockSysFrm lock;
        lock.setShowAnimation(static_cast<TLockSysFrm::ShowAnimation>(kind));
        lock.setAnimationTimes(150, 0);
        lock.show();
        const auto animation = lock.showAnimation();
        const bool animates =
            animation != TLockSysFrm::ShowAnimation::Hide && animation != TLockSysFrm::ShowAnimation::Activate;
        QCOMPARE(lock.isShowAnimationRunning(), animates);
        if (animates) {
            QTest::qWait(40);
            const bool partlyShown = !lock.mask().isEmpty() || lock.windowOpacity() < 1.0 ||
                                     lock.pos() != QGuiApplication::primaryScreen()->geometry().topLeft();
            QVERIFY(partlyShown);
        }
        QTRY_VERIFY(!lock.isShowAnimationRunning());
        QVERIFY(lock.mask().isEmpty());
        QCOMPARE(lock.windowOpacity(), 1.0);
        QCOMPARE(lock.geometry(), QGuiApplication::primaryScreen()->geometry());
    }

    void showAnimationIsPickedAtRandom()
    {
        LoginEnvironment env;
        QSet<int> seen;
        for (int i = 0; i < 200 && seen.size() < TLockSysFrm::ShowAnimationCount; ++i) {
            TLockSysFrm lock;
            seen.insert(int(lock.showAnimation()));
        }
        QCOMPARE(seen.size(), TLockSysFrm::ShowAnimationCount);
    }

    // The unlock fades the window out before it closes.
    void unlockFadesOut()
    {
        LoginEnvironment env;
        TLockSysFrm lock;
        lock.setAnimationTimes(0, 300);
        lock.show();
        QVERIFY(unlock(lock, QString()));
        QVERIFY(lock.isVisible());
        QTRY_VERIFY(lock.windowOpacity() < 1.0);
        QVERIFY(lock.isVisible());
        QTRY_VERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }

    void showLockScreenReturnsTrueWhenUnlocked()
    {
        LoginEnvironment env;
        Session::LoginPassword = QStringLiteral("pw");
        QTimer::singleShot(0, [] {
            TLockSysFrm *lock = TLockSysFrm::current();
            QVERIFY(lock);
            QVERIFY(lock->isVisible());
            unlock(*lock, QStringLiteral("pw"));
        });
        QVERIFY(ShowLockScreen());
        QCOMPARE(TLockSysFrm::current(), nullptr);
    }
};

QTEST_MAIN(TestPasswordAndLock)
#include "TestPasswordAndLock.moc"
