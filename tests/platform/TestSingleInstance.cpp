#include "platform/SingleInstance.h"
#include "support/ScratchHome.h"

#include "TestConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

    static QString probe() { return QStringLiteral(MOYUN_TEST_BIN_DIR "/singleinstance_probe"); }

private slots:
    // Two real processes: the second hands over to the first, which restores
    // its window and raises the dialog it is showing.
    void secondInstanceRaisesTheFirstAndItsDialog()
    {
        ScratchHome home(false);
        const QString name = QStringLiteral("moyun-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QProcess first;
        first.start(probe(), {name});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("ready")), 10000);

        QProcess second;
        second.start(probe(), {name});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("forwarded"));

        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
        const QByteArray said = first.readAllStandardOutput();
        QVERIFY2(said.contains("activated login minimized=0"), said.constData());
    }

    // An instance that died leaves its socket behind; the next one still runs.
    void staleGuardOfACrashedInstanceIsTakenOver()
    {
        ScratchHome home(false);
        const QString name = QStringLiteral("moyun-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QProcess first;
        first.start(probe(), {name});
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("ready")), 10000);
        first.kill();
        QVERIFY(first.waitForFinished(5000));

        QProcess next;
        next.start(probe(), {name});
        QTRY_VERIFY_WITH_TIMEOUT((next.waitForReadyRead(100), next.peek(64).contains("ready")), 10000);
        next.kill();
        next.waitForFinished(5000);
    }

    // The guard is keyed to the program folder and the user, in the user's
    // runtime folder: a second start on the same folder hands over whatever
    // its TMPDIR, and a start on another folder runs on its own.
    void secondStartByProgramFolder_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("sameTemporaryFolder");
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("same folder, another TMPDIR") << true << false << true;
        QTest::newRow("same folder, same TMPDIR") << true << true << true;
        QTest::newRow("another folder") << false << true << false;
    }

    void secondStartByProgramFolder()
    {
        QFETCH(bool, sameFolder);
        QFETCH(bool, sameTemporaryFolder);
        QFETCH(bool, handsOver);
        ScratchHome home(false);
        ScratchHome otherHome(false);
        auto environment = [&](const ScratchHome &folder, const QString &tmp) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MOYUN_HOME"), folder.path());
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.file(QStringLiteral("run")));
            env.insert(QStringLiteral("TMPDIR"), tmp);
            return env;
        };
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("tmp-a"))));
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("tmp-b"))));
        QProcess first;
        first.setProcessEnvironment(environment(home, home.file(QStringLiteral("tmp-a"))));
        first.start(probe(), {});
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("ready")), 10000);

        QProcess second;
        second.setProcessEnvironment(
            environment(sameFolder ? home : otherHome,
                        home.file(sameTemporaryFolder ? QStringLiteral("tmp-a") : QStringLiteral("tmp-b"))));
        second.start(probe(), {});
        if (handsOver) {
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("forwarded"));
            QVERIFY(first.waitForFinished(10000));
            QVERIFY(first.readAllStandardOutput().contains("activated login"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT((second.waitForReadyRead(100), second.peek(64).contains("ready")), 10000);
            QCOMPARE(first.state(), QProcess::Running);
        }
        for (QProcess *process : {&first, &second}) {
            process->kill();
            process->waitForFinished(5000);
        }
        // The socket sits in the runtime folder, none in either TMPDIR.
        QCOMPARE(QDir(home.file(QStringLiteral("tmp-a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(home.file(QStringLiteral("tmp-b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // The runtime folder when it is this user's; otherwise a private folder
    // of the user below /tmp, never the temporary folder of TMPDIR.
    void guardFolderIsTheUsersRuntimeFolder()
    {
        ScratchHome home(false);
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", home.path().toLocal8Bit());
        QCOMPARE(SingleInstance::guardFolder(), home.file(QStringLiteral("run")));
        SingleInstance guard;
        QVERIFY(guard.socketPath().startsWith(home.file(QStringLiteral("run/moyun-"))));
        QVERIFY(guard.socketPath().size() < 100); // socket paths hold 108 bytes

        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = QStringLiteral("/tmp/moyun-runtime-%1").arg(getuid());
        QCOMPARE(SingleInstance::guardFolder(), fallback);
        struct stat info {};
        QCOMPARE(lstat(QFile::encodeName(fallback).constData(), &info), 0);
        QCOMPARE(info.st_uid, getuid());
        QCOMPARE(int(info.st_mode & 0777), 0700);

        // A runtime folder that is a link, or not there, is not taken.
        const QString link = home.file(QStringLiteral("run-link"));
        QVERIFY(QFile::link(home.file(QStringLiteral("run")), link));
        qputenv("XDG_RUNTIME_DIR", link.toLocal8Bit());
        QCOMPARE(SingleInstance::guardFolder(), fallback);
        qputenv("XDG_RUNTIME_DIR", home.file(QStringLiteral("missing")).toLocal8Bit());
        QCOMPARE(SingleInstance::guardFolder(), fallback);
        qputenv("TMPDIR", oldTmp);
    }

    // A runtime folder that belongs to another user is not this user's guard
    // folder: an instance there could be a stranger's.
    void runtimeFolderOfAnotherUserIsNotUsed()
    {
        if (geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        ScratchHome home(false);
        const QString foreign = home.file(QStringLiteral("foreign"));
        QVERIFY(QDir().mkpath(foreign));
        QCOMPARE(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        qputenv("XDG_RUNTIME_DIR", foreign.toLocal8Bit());
        QVERIFY(SingleInstance::guardFolder() != foreign);
        QCOMPARE(SingleInstance::guardFolder(), QStringLiteral("/tmp/moyun-runtime-%1").arg(getuid()));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
