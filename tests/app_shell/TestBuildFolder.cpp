// The build folder the tests run from follows CI: when CI is set (as .ci/run
// sets it), that build made warnings errors, also if the folder had been
// configured before without CI.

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
        const bool underCi = !ci.isEmpty() && ci != "false";
        QFile cache(QStringLiteral(MOYUN_BUILD_DIR "/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        const QByteArray settings = cache.readAll();
        QVERIFY2(settings.contains(underCi ? "\nMOYUN_WERROR:BOOL=ON" : "\nMOYUN_WERROR:BOOL=OFF"), ci.constData());
        QFile commands(QStringLiteral(MOYUN_BUILD_DIR "/compile_commands.json"));
        QVERIFY(commands.open(QIODevice::ReadOnly));
        QCOMPARE(commands.readAll().contains(" -Werror "), underCi);
    }
};

QTEST_GUILESS_MAIN(TestBuildFolder)
#include "TestBuildFolder.moc"
