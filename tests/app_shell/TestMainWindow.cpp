// The main window shell: its commands, pages, caption and closing.

#include "BuildSettings.h"
#include "app/ui/About.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/ui/PopupNotifier.h"
#include "platform/ui/WindowActivation.h"
#include "support/ScratchHome.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

// Takes the place of the desktop's file opener.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

    static void writeVersion(const ScratchHome &home, const QByteArray &version)
    {
        QFile file(home.file(QStringLiteral("systemv.dll")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[SysOption]\r\nversion=" + version + "\r\n");
    }

private slots:
    void initTestCase()
    {
        qputenv("MOYUN_TIP_PAGE_URL", ""); // no tip page unless a test serves one
    }

    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("container");
        const auto row = [](const char *name, const char *caption, const char *container) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                                << QString::fromLatin1(container);
        };
        row("N5", "密码修改", "mnuAccount");
        row("mniGetBalance", "余额查询", "mnuAccount");
        row("mniChangeUser", "切换用户", "mnuAccount");
        row("mniAddNewUser", "注册新账号", "mnuAccount");
        row("N4", "退出", "mnuAccount");
        row("N22", "导入数据", "mnuContacts");
        row("N23", "导出数据", "mnuContacts");
        row("N25", "自定义字段管理", "mnuContacts");
        row("mniWakeDefine", "自定义字段提醒", "mnuContacts");
        row("mniMainSendSms", "发送短信", "mnuSms");
        row("N29", "发个性短信", "mnuSms");
        row("Excel1", "Excel导入短信", "mnuSms");
        row("N26", "添加短语", "mnuLibrary");
        row("N27", "导入短语", "mnuLibrary");
        row("N28", "导出短语", "mnuLibrary");
        row("N6", "选择皮肤", "mnuSystem");
        row("N3", "系统设置", "mnuSystem");
        row("mniBackup", "数据库备份", "mnuSystem");
        row("mniResume", "数据库还原", "mnuSystem");
        row("mniDataInitialize", "数据库初始化", "mnuSystem");
        row("N11", "帮助", "mnuHelp");
        row("N8", "关于...", "mnuHelp");
        row("btnSelfhoodSms", "个性短信", "tbMain");
        row("btnExcelSms", "Excel短信", "tbMain");
        row("btnSmsLibraryManage", "短语库管理", "tbMain");
        row("btnSysSet", "系统设置", "tbMain");
        row("btnLockScreen", "锁屏", "tbMain");
        row("btnExit", "退出", "tbMain");
        row("btnSmsSend", "发送短信", "tbMain");
        row("mniAddGroup", "添加分组", "pmnGroup");
        row("mniDelGroup", "删除分组", "pmnGroup");
        row("mniGroupSendSms", "发送短信", "pmnGroup");
        row("mniGroupSelfhoodSms", "发送个性短信", "pmnGroup");
        row("mniDelClients", "删除分组内所有数据", "pmnGroup");
        row("mniInsertClientInfo", "导入客户信息", "pmnGroup");
        row("mniAdd", "添加", "pmnClientInfo");
        row("mniEdit", "修改", "pmnClientInfo");
        row("mniDelete", "删除", "pmnClientInfo");
        row("mniSendSms", "发送短信", "pmnClientInfo");
        row("mniSendSelfhoodSms", "发送个性短信", "pmnClientInfo");
        row("mniSms", "短信", "pmnSendSmss");
        row("mniSelfhood", "个性短信", "pmnSendSmss");
        row("mniReceiveSms", "接收短信", "pmnSmsManage");
        row("mniClearInBox", "清空收信箱", "pmnSmsManage");
        row("mniClearDraftBox", "清空草稿箱", "pmnSmsManage");
        row("mniClearOutBox", "清空发信箱", "pmnSmsManage");
        row("mniClearSentBox", "清空已发信息", "pmnSmsManage");
        row("mniClearFailedBox", "清空失败箱", "pmnSmsManage");
        row("mniReSend", "重新发送", "pmnSmsManage");
        row("mniExportRecord", "导出记录", "pmnSmsManage");
        row("mniShowSmsRecordLst", "查看详细记录", "pmnSmsRecord");
        row("mniTurnSend", "信息转发", "pmnSmsRecord");
        row("mniReSendSms", "重新发送", "pmnSmsRecord");
        row("N35", "显示主窗口", "bsknpmnIco");
        row("N37", "关于...", "bsknpmnIco");
        row("N1", "退出程序", "bsknpmnIco");
        row("N9", "锁定屏幕 ", "bsknpmnIco");
    }

    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, container);
        ScratchHome home(false);
        TFrmMain window;
        QAction *action = window.command(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QWidget *holder = window.findChild<QWidget *>(container);
        QVERIFY2(holder, qPrintable(container));
        QVERIFY(holder->actions().contains(action));
    }

    void topMenus()
    {
        ScratchHome home(false);
        TFrmMain window;
        const QStringList titles = {QStringLiteral("账户(&C)"),     QStringLiteral("通讯录(&C)"),
                                    QStringLiteral("短信(&S)"),     QStringLiteral("短语库(&L)"),
                                    QStringLiteral("系统管理(&M)"), QStringLiteral("帮助(&F)")};
        QStringList shown;
        const auto actions = window.menuBar()->actions();
        for (QAction *action : actions)
            shown << action->text();
        QCOMPARE(shown, titles);
    }

    void hiddenCommandsAreHidden()
    {
        ScratchHome home(false);
        TFrmMain window;
        for (const char *name : {"N23", "N27", "N28"})
            QVERIFY2(!window.command(QString::fromLatin1(name))->isVisible(), name);
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("btnAdvancedSelect"))->isHidden());
    }

    void shellCommandsAreEnabled()
    {
        ScratchHome home(false);
        TFrmMain window;
        for (const char *name : {"N4", "btnExit", "N1", "N11", "N8", "N37", "N35"})
            QVERIFY2(window.command(QString::fromLatin1(name))->isEnabled(), name);
        // "注册新账号" has no action.
        QVERIFY(!window.command(QStringLiteral("mniAddNewUser"))->isEnabled());
    }

    void pagesAndContainers()
    {
        ScratchHome home(false);
        TFrmMain window;
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
        QVERIFY(pages);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("通讯录"));
        QCOMPARE(pages->tabText(1), QStringLiteral("短信管理"));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(window.groupTree()->objectName(), QStringLiteral("tvGroup"));
        QCOMPARE(window.contactGrid()->objectName(), QStringLiteral("grdClientInfo"));
        QCOMPARE(window.boxGrid()->objectName(), QStringLiteral("bsSkinDBGrid2"));
        QCOMPARE(window.messageText()->objectName(), QStringLiteral("mmoSmsCon"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("pnlClientInfo"))->text(), QStringLiteral("共0行记录"));

        // The box tree: the root and the five boxes, each carrying its number.
        QTreeWidget *boxes = window.boxTree();
        QCOMPARE(boxes->objectName(), QStringLiteral("tvSmsManage"));
        QCOMPARE(boxes->topLevelItemCount(), 1);
        QTreeWidgetItem *root = boxes->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("短信管理"));
        QCOMPARE(root->data(0, Qt::UserRole).toInt(), 5);
        const QStringList names = {QStringLiteral("收信箱"), QStringLiteral("草稿箱"), QStringLiteral("发信箱"),
                                   QStringLiteral("已发送"), QStringLiteral("失败箱")};
        QCOMPARE(root->childCount(), 5);
        for (int box = 0; box < 5; ++box) {
            QCOMPARE(root->child(box)->text(0), names.at(box));
            QCOMPARE(root->child(box)->data(0, Qt::UserRole).toInt(), box);
        }
    }

    void captionCarriesTheInstalledVersion()
    {
        ScratchHome home(false);
        writeVersion(home, "1.0.0.336");
        TFrmMain window;
        QCOMPARE(window.windowTitle(), QStringLiteral("墨云 1.0.0.336"));
        QCOMPARE(window.clientVersion(), QStringLiteral("1.0.0.336"));
    }

    void captionWithoutVersionFile()
    {
        ScratchHome home(false);
        TFrmMain window;
        QCOMPARE(window.windowTitle(), QStringLiteral("墨云 0.0.0.0"));
    }

    void clockShowsTheTime()
    {
        ScratchHome home(false);
        TFrmMain window;
        const QString text = window.findChild<QLabel *>(QStringLiteral("pnlNowTime"))->text();
        QVERIFY2(QTime::fromString(text, QStringLiteral("hh:mm:ss")).isValid(), qPrintable(text));
    }

    void showingFillsTheDateLineAndRaisesFestivalPopups()
    {
        // 2024-10-01: no lunar festival, the holiday and the observance day.
        ScratchHome home(false);
        FixedClock clock(QDateTime(QDate(2024, 10, 1), QTime(9, 0)));
        TFrmMain window;
        window.setClock(&clock);
        window.show();
        auto *date = window.findChild<QLabel *>(QStringLiteral("pnlDate"));
        QTRY_VERIFY(!date->text().isEmpty());
        QVERIFY2(date->text().startsWith(QStringLiteral(
                     "2024年10月1日    农历 八月廿九     辰龙        天秤座    国庆节    国际老人日    ")),
                 qPrintable(date->text()));
        const QList<QWidget *> popups = window.popupNotifier()->popups();
        QCOMPARE(popups.size(), 2);
        QStringList texts;
        for (QWidget *popup : popups)
            texts << popup->findChild<QLabel *>(QStringLiteral("PopupNotifierText"))->text();
        QVERIFY2(texts.at(0).contains(QStringLiteral("今天是&nbsp;国庆节&nbsp;是否发短信提醒？")),
                 qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("国际老人日")), qPrintable(texts.at(1)));
        QCOMPARE(popups.at(0)->findChild<QLabel *>(QStringLiteral("PopupNotifierTitle"))->text(),
                 QStringLiteral("节日提醒   "));
        QCOMPARE(popups.at(0)->width(), 12 * 20);
        window.popupNotifier()->closeAll();
    }

    // A real HTTP server on 127.0.0.1 serves the tip page; it is decoded by
    // the charset of the answer (.gbkpage is served as "text/html;
    // charset=GBK"), else the one the page declares, else as UTF-8.
    void tipPageIsFetchedAndShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("今日提示：短信八折，欢迎使用");
        const QByteArray gbk = TextCodec::toGbk(text);
        QTest::newRow("UTF-8, nothing declared")
            << QStringLiteral("tip.html") << QByteArray("<html><body><p>" + text.toUtf8() + "</p></body></html>");
        QTest::newRow("GBK, <meta charset>")
            << QStringLiteral("tip.html")
            << QByteArray("<html><head><meta charset=\"gbk\"></head><body><p>" + gbk + "</p></body></html>");
        QTest::newRow("GB2312, <meta http-equiv>")
            << QStringLiteral("tip.html")
            << QByteArray("<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">"
                          "</head><body><p>" +
                          gbk + "</p></body></html>");
        QTest::newRow("GBK named by the HTTP answer")
            << QStringLiteral("tip.gbkpage") << QByteArray("<html><body><p>" + gbk + "</p></body></html>");
        QTest::newRow("the HTTP answer before the page's declaration")
            << QStringLiteral("tip.gbkpage")
            << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p>" + gbk + "</p></body></html>");
    }

    void tipPageIsFetchedAndShown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        ScratchHome home(false);
        QDir().mkpath(home.file(QStringLiteral("www")));
        QFile page(home.file(QStringLiteral("www/") + name));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(bytes);
        page.close();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        // Debian's python3 with its http.server, told one more file type.
        QProcess server;
        server.setWorkingDirectory(home.file(QStringLiteral("www")));
        server.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import http.server as s, sys\n"
                            "s.SimpleHTTPRequestHandler.extensions_map['.gbkpage'] = 'text/html; charset=GBK'\n"
                            "s.test(HandlerClass=s.SimpleHTTPRequestHandler, bind='127.0.0.1', "
                            "port=int(sys.argv[1]))\n"),
             QString::number(port)});
        QVERIFY(server.waitForStarted());
        qputenv("MOYUN_TIP_PAGE_URL", QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name).toUtf8());
        // The server may need a moment before it accepts connections.
        QTcpSocket socket;
        QTRY_VERIFY_WITH_TIMEOUT((socket.connectToHost(QHostAddress::LocalHost, port), socket.waitForConnected(200)),
                                 10000);
        socket.close();
        TFrmMain window;
        qputenv("MOYUN_TIP_PAGE_URL", "");
        auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("wbService"));
        QTRY_VERIFY_WITH_TIMEOUT(!browser->toPlainText().isEmpty(), 10000);
        QCOMPARE(browser->toPlainText(), QStringLiteral("今日提示：短信八折，欢迎使用"));
        server.terminate();
        server.waitForFinished();
    }

    void tipPageKeepsAWhiteCanvasUnderADarkSkin()
    {
        ScratchHome home(false);
        QFile page(home.file(QStringLiteral("tip.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>tip</p></body></html>");
        page.close();
        const QString skin = qApp->styleSheet();
        qApp->setStyleSheet(QStringLiteral("QWidget { background: #25282d; color: #e3e6ea; }"));
        {
            qputenv("MOYUN_TIP_PAGE_URL", QUrl::fromLocalFile(page.fileName()).toString().toUtf8());
            TFrmMain window;
            qputenv("MOYUN_TIP_PAGE_URL", "");
            auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("wbService"));
            QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains(QStringLiteral("tip")), 10000);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QImage canvas = browser->grab().toImage();
            QCOMPARE(canvas.pixelColor(canvas.width() - 2, canvas.height() - 2), QColor(Qt::white));
            QCOMPARE(browser->palette().color(QPalette::Text), QColor(Qt::black));
        }
        qApp->setStyleSheet(skin);
    }

    void tipPageFailureStaysQuiet()
    {
        ScratchHome home(false);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        qputenv("MOYUN_TIP_PAGE_URL", QStringLiteral("http://127.0.0.1:%1/tip.html").arg(port).toUtf8());
        TFrmMain window;
        qputenv("MOYUN_TIP_PAGE_URL", "");
        window.show();
        QTest::qWait(300);
        QVERIFY(window.findChild<QTextBrowser *>(QStringLiteral("wbService"))->toPlainText().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void partsAttachToTheWindow()
    {
        // A part registered before the window exists connects a command and
        // enables it; the window owns the part.
        ScratchHome home(false);
        static int triggered = 0;
        RegisterMainWindowPart([](TFrmMain &window) -> QObject * {
            auto *part = new QObject;
            part->setObjectName(QStringLiteral("boxPagePart"));
            window.enableCommand(QStringLiteral("mniReceiveSms"), part, [] { ++triggered; });
            return part;
        });
        TFrmMain window;
        QAction *receive = window.command(QStringLiteral("mniReceiveSms"));
        QVERIFY(receive->isEnabled());
        receive->trigger();
        QCOMPARE(triggered, 1);
        QObject *part = window.findChild<QObject *>(QStringLiteral("boxPagePart"));
        QVERIFY(part);
        QCOMPARE(part->parent(), &window);
    }

    void helpOpensTheHelpPageBesideTheProgram()
    {
        // The build puts a help page beside the program; "帮助" opens the one
        // in the program folder.
        QFile shipped(BuiltProgram(QStringLiteral("help.html")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray page = shipped.readAll();
        QVERIFY(page.contains("<title>墨云 使用帮助</title>"));
        ScratchHome home(false);
        QVERIFY(QFile::copy(shipped.fileName(), home.file(QStringLiteral("help.html"))));
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        TFrmMain window;
        window.command(QStringLiteral("N11"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(home.file(QStringLiteral("help.html")))});
    }

    // No browser to open the page (none on the path, no handler): the user
    // learns where the file is.
    void helpWithoutABrowserSaysWhereThePageIs()
    {
        ScratchHome home(false);
        QVERIFY(QFile::copy(BuiltProgram(QStringLiteral("help.html")), home.file(QStringLiteral("help.html"))));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", home.path().toLocal8Bit());
        DialogScript::enable();
        DialogScript::queueMsgBoxAnswer(mrOk);
        TFrmMain window;
        window.command(QStringLiteral("N11"))->trigger();
        qputenv("PATH", path);
        const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
        DialogScript::disable();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("没有找到可以打开帮助的浏览器。\n帮助文件在：") +
                                       home.file(QStringLiteral("help.html")));
        QCOMPARE(shown.at(0).kind, int(MsgKind::Information));
    }

    void helpWithoutThePageDoesNothing()
    {
        ScratchHome home(false);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        TFrmMain window;
        window.command(QStringLiteral("N11"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(recorder.urls.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aboutBoxShowsTheVersionAndTheMaker()
    {
        TAboutBox box(QStringLiteral("1.0.0.336"));
        QCOMPARE(box.windowTitle(), QStringLiteral("关于墨云"));
        QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
        const auto text = [&](const char *name) { return box.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
        QCOMPARE(text("lblVer"), QStringLiteral("版本：1.0.0.336"));
        QCOMPARE(text("lblProductName"), QStringLiteral("产品简称：墨云"));
        QCOMPARE(text("lblCompanyName"), QString::fromUtf8(BuildSettings::MakerName));
        QCOMPARE(text("lblCompanyPhone"), QStringLiteral("电话：") + QString::fromUtf8(BuildSettings::SupportPhone));
        QVERIFY(text("lblCompanyWeb")
                    .contains(QStringLiteral("href=\"%1\"").arg(QString::fromUtf8(BuildSettings::MakerWeb))));
        QVERIFY(box.findChild<QLabel *>(QStringLiteral("lblCompanyWeb"))->openExternalLinks());
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("btnOK"));
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        box.show();
        ok->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
    }

    void secondStartBringsTheWindowBackFromTheNotificationArea()
    {
        ScratchHome home(false);
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.popupNotifier()->closeAll();
        window.hide(); // as the notification area keeps it
        QCOMPARE(BringApplicationToFront(), &window);
        QVERIFY(window.isVisible());
    }

    void longTextsDoNotWidenTheWindow()
    {
        // A 120-character agent text and a full date line still fit a small screen.
        ScratchHome home(false);
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QLabel *>(QStringLiteral("lblDisplay"))
            ->setText(QStringLiteral("账户：zhang   余额：100000点   ") + QString(120, QChar(0x58A8)));
        window.findChild<QLabel *>(QStringLiteral("pnlDate"))->setText(QString(90, QChar(0x519C)));
        window.findChild<QLabel *>(QStringLiteral("pnlDisplay"))
            ->setText(QStringLiteral("墨云正在更新信息，请稍后..."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.centralWidget()->layout()->activate();
        const int needed = window.centralWidget()->minimumSizeHint().width();
        QVERIFY2(needed <= 1024, qPrintable(QString::number(needed)));
        window.resize(900, 600);
        QTRY_COMPARE(window.width(), 900);
        window.popupNotifier()->closeAll();
    }

    void frameCloseKeepsTheProgramRunning()
    {
        // Without a notification area (as here) the window is minimised.
        ScratchHome home(false);
        TFrmMain window;
        QSignalSpy closed(&window, &TFrmMain::closedForGood);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QTRY_VERIFY(window.isMinimized());
        QCOMPARE(closed.count(), 0);
        QVERIFY(!window.exitConfirmed());

        window.command(QStringLiteral("N35"))->trigger();
        QTRY_VERIFY(!window.isMinimized());
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
