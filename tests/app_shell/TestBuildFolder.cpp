// The build folder the tests run from follows CI: when CI is set (as .ci/run
// sets it), that build made warnings errors, also if the folder had been
// configured before without CI. Without CI either choice may be kept.

#include "TestConfig.h"

#include <QFile>
#include <QTest>

class TestBuildFolder : public QObject
{
    Q_OBJECT

private slots:
    void warningsAreErrorsUnderCi()
    {
        const QByteArray ci = qgetenv("CI");
        if (ci.isEmpty() || ci == "false")
            QSKIP("not under CI");
        QFile cache(QStringLiteral(MOYUN_BUILD_DIR "/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QVERIFY(cache.readAll().contains("\nMOYUN_WERROR:BOOL=ON"));
        QFile commands(QStringLiteral(MOYUN_BUILD_DIR "/compile_commands.json"));
        QVERIFY(commands.open(QIODevice::ReadOnly));
        QVERIFY(commands.readAll().contains(" -Werror "));
    }
};

QTEST_GUILESS_MAIN(TestBuildFolder)
#include "TestBuildFolder.moc"
