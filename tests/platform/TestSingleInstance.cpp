#include "platform/SingleInstance.h"
#include "support/ScratchHome.h"

#include "TestConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

    // The guard's socket lives in the shared temporary folder. Another user who
    // listens there under its name first is no running instance of ours: this
    // one still starts instead of handing over to a stranger and ending.
    void listenerOfAnotherUserIsNotTakenForTheFirstInstance()
    {
        if (geteuid() != 0)
            QSKIP("listening as another user needs root");
        const QString name = QStringLiteral("moyun-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name);
        int ready[2];
        QVERIFY(pipe(ready) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            char ok = '0';
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (setgid(65534) == 0 && setuid(65534) == 0 && fd >= 0 &&
                bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                chmod(path.constData(), 0777) == 0 && listen(fd, 16) == 0)
                ok = '1';
            if (write(ready[1], &ok, 1) != 1 || ok != '1')
                _exit(1);
            for (;;)
                pause();
        }
        char ok = '0';
        const bool told = read(ready[0], &ok, 1) == 1;
        bool first = false;
        if (told && ok == '1') {
            SingleInstance guard(name);
            first = guard.claim();
        }
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ::unlink(path.constData());
        ::close(ready[0]);
        ::close(ready[1]);
        if (!told || ok != '1')
            QSKIP("the temporary folder takes no socket of another user");
        QVERIFY(first);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
