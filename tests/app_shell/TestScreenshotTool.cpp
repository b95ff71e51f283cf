// moyun-screenshot (behind scripts/screenshot) renders every window the
// README lists into its folder, in a scratch program folder, offscreen.

#include "support/ScratchHome.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

// The one test runs the built moyun-screenshot as a separate process with a scratch folder as its
// argument, waits up to 60 seconds for a normal end with exit code 0, then loads one PNG for each
// window name and checks that it decodes and is larger than 100 pixels both ways.
class TestScreenshotTool : public QObject
{
    Q_OBJECT

private slots:
    void rendersTheListedWindows()
    {
        ScratchHome home;
        const QString out = home.file(QStringLiteral("shots"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOYUN_TIP_PAGE_URL"), QString());
        tool.setProcessEnvironment(env);
        // Standard error joins standard output here, so the failure text below carries both.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(BuiltProgram(QStringLiteral("moyun-screenshot")), {out});
        QVERIFY(tool.waitForFinished(60000));
        const QByteArray said = tool.readAll();
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, said.constData());
        for (const char *name : {"login", "netset", "sysset", "password", "main-contacts", "main-messages", "send",
                                 "customfields", "displayviews", "about", "skins", "lock"}) {
            const QImage picture(out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
            // QImage gives a null image for a missing file as well as an undecodable one.
            QVERIFY2(!picture.isNull(), name);
            QVERIFY2(picture.width() > 100 && picture.height() > 100, name);
        }
    }
};

QTEST_MAIN(TestScreenshotTool)
#include "TestScreenshotTool.moc"
