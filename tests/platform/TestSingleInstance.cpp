#include "support/ScratchHome.h"

#include "TestConfig.h"

#include <QProcess>
#include <QTest>
#include <QUuid>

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
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
