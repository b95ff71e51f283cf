// The "自动升级" window against a real HTTP server on 127.0.0.1: the full
// mode's check and download, a manifest with nothing newer, a missing
// manifest, the single-file mode, and an installed main program. The shared
// dialogs are scripted, so no message box waits.

#include "support/ScratchHome.h"
#include "support/UpdateFixture.h"
#include "support/UpdateServer.h"

#include "app/UpdateManifest.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/UpdateUnit.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

const QByteArray kProgram = QByteArray("\x7f"
                                       "ELF",
                                       4) +
                            QByteArray(500, 'v');

QStringList messageTexts()
{
    QStringList texts;
    for (const ShownDialog &shown : DialogScript::shown(ShownDialog::MessageBox))
        texts << shown.text;
    return texts;
}

} // namespace

class TestUpdateUnit : public QObject
{
    Q_OBJECT

    ScratchHome *m_home = nullptr;
    UpdateServer *m_server = nullptr;
    TestPublisher m_publisher;
    UpdateContext m_context;

    // Shows the window and waits until it has closed itself, or the time is up.
    int runUntilClosed(TfrmUpdateUnit &window, int timeoutMs = 20000)
    {
        window.show();
        if (!QTest::qWaitFor([&] { return !window.isVisible(); }, timeoutMs))
            return -1;
        return window.result();
    }

    QStringList column(const TfrmUpdateUnit &window, int column) const
    {
        const auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvDownFileLst"));
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts << list->topLevelItem(row)->text(column);
        return texts;
    }

private slots:
    void init()
    {
        DialogScript::enable();
        m_home = new ScratchHome(false);
        m_server = new UpdateServer;
        QVERIFY(m_server->start());
        m_context = ScratchUpdateContext(m_home->path(), m_publisher.publicKey(), 2000);
        QVERIFY(!m_context.programFolder.isEmpty());
    }

    void cleanup()
    {
        DialogScript::disable();
        delete m_server;
        delete m_home;
    }

    void fullModeDownloadsTheNewerFiles()
    {
        QVERIFY(RecordInstalledDate(m_context.updateIni(), QStringLiteral("old.txt"), QDate(2024, 5, 1)));
        QVERIFY(m_server->put(QStringLiteral("help.html"), "new help"));
        QVERIFY(m_server->put(QStringLiteral("libsms.so"), kProgram));
        QVERIFY(m_server->put(QStringLiteral("moyun"), kProgram));
        QVERIFY(m_server->put(QStringLiteral("moyun.sig"), m_publisher.sign(kProgram)));
        QByteArray manifest;
        manifest += ManifestSection(QStringLiteral("a"), QStringLiteral("help.html"), QStringLiteral("2024-05-02"),
                                    m_server->url(QStringLiteral("help.html")), QStringLiteral("帮助"));
        manifest += ManifestSection(QStringLiteral("b"), QStringLiteral("old.txt"), QStringLiteral("2024-05-01"),
                                    m_server->url(QStringLiteral("help.html")));
        manifest += ManifestSection(QStringLiteral("c"), QStringLiteral("libsms.so"), QStringLiteral("2024-05-02"),
                                    m_server->url(QStringLiteral("libsms.so")));
        manifest += ManifestSection(QStringLiteral("d"), QStringLiteral("moyun"), QStringLiteral("2024-05-03"),
                                    m_server->url(QStringLiteral("moyun")), QStringLiteral("主程序"));
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"), manifest));

        TfrmUpdateUnit window(TfrmUpdateUnit::FullMode, m_context);
        window.setUpdateUrl(m_server->url(QStringLiteral("UpdateConfig.ini")));
        QCOMPARE(window.windowTitle(), QStringLiteral("自动升级"));
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("pnlDisplay"))->text(), QStringLiteral("就绪..."));
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("btnDown"))->isEnabled());

        QCOMPARE(runUntilClosed(window), int(QDialog::Accepted));
        QCOMPARE(column(window, TfrmUpdateUnit::colName),
                 (QStringList{QStringLiteral("help.html"), QStringLiteral("libsms.so"), QStringLiteral("moyun")}));
        QCOMPARE(column(window, TfrmUpdateUnit::colState),
                 (QStringList{QStringLiteral("完成"), QStringLiteral("失败"), QStringLiteral("完成")}));
        QCOMPARE(column(window, TfrmUpdateUnit::colRemark),
                 (QStringList{QStringLiteral("帮助"), QString(), QStringLiteral("主程序")}));
        QCOMPARE(column(window, TfrmUpdateUnit::colMark), (QStringList{QString(), QString(), QStringLiteral("moyun")}));
        const auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvDownFileLst"));
        QCOMPARE(list->header()->sectionSize(TfrmUpdateUnit::colSize), 0);
        QCOMPARE(list->header()->sectionSize(TfrmUpdateUnit::colUrl), 0);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblFileDisplay"))->text(),
                 QStringLiteral("当前下载文件进度：moyun"));
        const auto *fileGauge = window.findChild<QProgressBar *>(QStringLiteral("GaugeDownFile"));
        QCOMPARE(fileGauge->maximum(), int(kProgram.size()));
        QCOMPARE(fileGauge->value(), int(kProgram.size()));
        const auto *allGauge = window.findChild<QProgressBar *>(QStringLiteral("GaugeDownAll"));
        QCOMPARE(allGauge->maximum(), 3);
        QCOMPARE(allGauge->value(), 0);

        const QStringList messages = messageTexts();
        QCOMPARE(messages.size(), 3);
        QVERIFY2(messages.at(0).startsWith(m_home->file(QStringLiteral("libsms.so  文件下载失败！"))),
                 qPrintable(messages.at(0)));
        QCOMPARE(messages.at(1), QStringLiteral("下载升级文件完成！"));
        QCOMPARE(messages.at(2), QStringLiteral("墨云主程序更新，需要退出，请重新启动墨云。"));

        QCOMPARE(readAll(m_home->file(QStringLiteral("help.html"))), QByteArray("new help"));
        QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("libsms.so"))));
        QVERIFY(!QFileInfo::exists(m_context.manifestFile()));
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("moyun")), QDate(2024, 5, 3));
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("libsms.so")), DefaultInstalledDate());
        // The new program waits for the script, which waits for this process.
        QCOMPARE(readAll(m_context.stagedMainProgram()), kProgram);
        QCOMPARE(readAll(m_context.mainProgramFile), QByteArray("old program"));
        const QByteArray script = readAll(m_home->file(QStringLiteral("_deleteme.sh")));
        const QByteArray waitLine = "kill -0 " + QByteArray::number(QCoreApplication::applicationPid());
        QVERIFY(script.contains(waitLine));
        QVERIFY(window.endRequested());
    }

    void nothingNewerClosesAsNotCompleted()
    {
        QVERIFY(RecordInstalledDate(m_context.updateIni(), QStringLiteral("help.html"), QDate(2024, 5, 2)));
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"),
                              ManifestSection(QStringLiteral("a"), QStringLiteral("help.html"),
                                              QStringLiteral("2024-05-02"), m_server->url(QStringLiteral("x")))));
        TfrmUpdateUnit window(TfrmUpdateUnit::FullMode, m_context);
        window.setUpdateUrl(m_server->url(QStringLiteral("UpdateConfig.ini")));
        QCOMPARE(runUntilClosed(window), int(QDialog::Rejected));
        QCOMPARE(column(window, TfrmUpdateUnit::colName), QStringList());
        QCOMPARE(messageTexts(), QStringList());
        QVERIFY(!QFileInfo::exists(m_context.manifestFile()));
        QVERIFY(!window.endRequested());
    }

    void missingManifestKeepsTheWindowOpenForAnotherTry()
    {
        TfrmUpdateUnit window(TfrmUpdateUnit::FullMode, m_context);
        window.setUpdateUrl(m_server->url(QStringLiteral("UpdateConfig.ini")));
        window.show();
        auto *display = window.findChild<QLabel *>(QStringLiteral("pnlDisplay"));
        QTRY_COMPARE(display->text(), QStringLiteral("检测升级文件失败!"));
        QVERIFY(window.isVisible());
        auto *check = window.findChild<QPushButton *>(QStringLiteral("btnCheck"));
        QVERIFY(check->isEnabled());
        QCOMPARE(messageTexts().size(), 1);
        QVERIFY(messageTexts().first().startsWith(m_context.manifestFile() + QStringLiteral("  文件下载失败！")));
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));

        // The manifest is there now: 检测 lists its file and downloads it.
        QVERIFY(m_server->put(QStringLiteral("notes.txt"), "notes"));
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"),
                              ManifestSection(QStringLiteral("a"), QStringLiteral("notes.txt"), QString(),
                                              m_server->url(QStringLiteral("notes.txt")))));
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(readAll(m_home->file(QStringLiteral("notes.txt"))), QByteArray("notes"));
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("notes.txt")), QDate::currentDate());
    }

    void closeButtonClosesAsNotCompleted()
    {
        TfrmUpdateUnit window(TfrmUpdateUnit::FullMode, m_context);
        window.setUpdateUrl(m_server->url(QStringLiteral("UpdateConfig.ini")));
        window.show();
        QTRY_VERIFY(window.findChild<QPushButton *>(QStringLiteral("btnCheck"))->isEnabled() &&
                    !messageTexts().isEmpty());
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void singleFileModeFetchesTheGivenFile()
    {
        QVERIFY(m_server->put(QStringLiteral("components.txt"), "component"));
        TfrmUpdateUnit window(TfrmUpdateUnit::SingleFileMode, m_context);
        window.setSingleFile(QStringLiteral("Components/components.txt"), QStringLiteral("2010-04-01"),
                             m_server->url(QStringLiteral("components.txt")), QStringLiteral("数据库组件"));
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("btnCheck"))->isEnabled());
        QCOMPARE(column(window, TfrmUpdateUnit::colState), QStringList{QStringLiteral("未下载")});

        QCOMPARE(runUntilClosed(window), int(QDialog::Accepted));
        QCOMPARE(column(window, TfrmUpdateUnit::colState), QStringList{QStringLiteral("完成")});
        QCOMPARE(readAll(m_home->file(QStringLiteral("Components/components.txt"))), QByteArray("component"));
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("Components/components.txt")), QDate(2010, 4, 1));
        // No manifest was asked for.
        QCOMPARE(m_server->requests(), QStringList{QStringLiteral("/components.txt")});
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("下载升级文件完成！")});
    }

    void installedMainProgramIsLeftToThePackageManager()
    {
        QTemporaryDir installed;
        m_context.mainProgramFile = installed.filePath(QStringLiteral("moyun"));
        QFile program(m_context.mainProgramFile);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"),
                              ManifestSection(QStringLiteral("m"), QStringLiteral("moyun"),
                                              QStringLiteral("2024-05-02"), m_server->url(QStringLiteral("moyun")))));
        TfrmUpdateUnit window(TfrmUpdateUnit::FullMode, m_context);
        window.setUpdateUrl(m_server->url(QStringLiteral("UpdateConfig.ini")));
        QCOMPARE(runUntilClosed(window), int(QDialog::Accepted));
        QCOMPARE(column(window, TfrmUpdateUnit::colState), QStringList{QStringLiteral("由软件包管理器更新")});
        QVERIFY(messageTexts().first().contains(QStringLiteral("软件包管理器")));
        QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("_deleteme.sh"))));
        QVERIFY(!QFileInfo::exists(m_context.stagedMainProgram()));
        QVERIFY(!window.endRequested());
        QVERIFY(!m_server->requests().contains(QStringLiteral("/moyun")));
    }
};

QTEST_MAIN(TestUpdateUnit)
#include "TestUpdateUnit.moc"
