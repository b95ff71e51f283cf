// moyun-cli's gateway commands, run as the built program against the simulator.

#include "CliRunner.h"
#include "GatewayTestSupport.h"

#include "sending/Inbox.h"

#include <QJsonArray>

class TestGatewayCli : public QObject
{
    Q_OBJECT

    QStringList base(const GatewayFixture &f) const
    {
        return {QStringLiteral("--gateway"), QStringLiteral("127.0.0.1:%1").arg(f.sim.port()),
                QStringLiteral("--account"), f.account()};
    }

    QMap<QString, QString> password(const GatewayFixture &f) const
    {
        return {{QStringLiteral("MOYUN_PASSWORD"), f.password()}};
    }

private slots:
    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("login") << QStringList{QStringLiteral("login")}
                               << QStringList{QStringLiteral("result=0 state=2"), QStringLiteral("成功")};
        QTest::newRow("balance") << QStringList{QStringLiteral("balance")}
                                 << QStringList{QStringLiteral("result=0 balance=1500.29 points=150029"),
                                                QStringLiteral("成功")};
        QTest::newRow("fee") << QStringList{QStringLiteral("fee")}
                             << QStringList{QStringLiteral("result=0 fee=0.10 pageChars=70"), QStringLiteral("成功")};
        QTest::newRow("agent") << QStringList{QStringLiteral("agent")}
                               << QStringList{QStringLiteral("result=0 agent=\"测试服务商 电话：010-12345678\""),
                                              QStringLiteral("成功")};
        QTest::newRow("longsms") << QStringList{QStringLiteral("longsms")}
                                 << QStringList{QStringLiteral("result=0 maxChars=500 feeChars=67"),
                                                QStringLiteral("成功")};
        QTest::newRow("version") << QStringList{QStringLiteral("version"), QStringLiteral("--client-version"),
                                                QStringLiteral("2.0.0.1")}
                                 << QStringList{QStringLiteral("result=0 state=1 updateUrl="), QStringLiteral("成功")};
        QTest::newRow("submit") << QStringList{QStringLiteral("submit"), QStringLiteral("--to"),
                                               QStringLiteral("13800138000, 13912345678"), QStringLiteral("--text"),
                                               QStringLiteral("你好")}
                                << QStringList{QStringLiteral("result=0 operation=SendSms numbers=2"),
                                               QStringLiteral("成功")};
    }

    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        GatewayFixture f;
        f.sim.setBalancePoints(f.account(), 150029);
        const CliRun run = runCli(base(f) + arguments, password(f));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.lines(), expected);
        QCOMPARE(run.exitCode, 0);
    }

    void balanceBeyond32Bits()
    {
        GatewayFixture f;
        f.sim.setBalancePoints(f.account(), 2147483648LL);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("balance")}, password(f));
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 balance=21474836.48 points=2147483648"));
        QCOMPARE(run.exitCode, 0);
    }

    void versionSendsTheClientVersion()
    {
        GatewayFixture f;
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("version"), QStringLiteral("--client-version"),
                                                        QStringLiteral("3.1.4.1")},
                                  password(f));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(f.sim.journal().constLast().fields.value(QStringLiteral("clientVersion")).toString(),
                 QStringLiteral("3.1.4.1"));
    }

    void submitPicksTheOperation_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("schedule");
        QTest::newRow("plain") << QStringList{} << QStringLiteral("SendSms") << QString();
        QTest::newRow("long") << QStringList{QStringLiteral("--long")} << QStringLiteral("SendLongSms") << QString();
        QTest::newRow("scheduled") << QStringList{QStringLiteral("--at"), QStringLiteral("20250304080000")}
                                   << QStringLiteral("SendTimeSms") << QStringLiteral("20250304080000");
        QTest::newRow("scheduled long") << QStringList{QStringLiteral("--long"), QStringLiteral("--at"),
                                                       QStringLiteral("20251231235959")}
                                        << QStringLiteral("SendTimeLongSms") << QStringLiteral("20251231235959");
    }

    void submitPicksTheOperation()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, command);
        QFETCH(QString, schedule);
        GatewayFixture f;
        const CliRun run =
            runCli(base(f) +
                       QStringList{QStringLiteral("submit"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                                   QStringLiteral("--text"), QStringLiteral("会议改到三点")} +
                       options,
                   password(f));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().constFirst(), QStringLiteral("result=0 operation=%1 numbers=1").arg(command));
        const auto submissions = f.sim.submissions();
        QCOMPARE(submissions.size(), 1);
        QCOMPARE(submissions.constFirst().command, command);
        QCOMPARE(submissions.constFirst().scheduleTime, schedule);
        QCOMPARE(submissions.constFirst().content, QStringLiteral("会议改到三点"));
        QCOMPARE(submissions.constFirst().numbers, QStringList{QStringLiteral("13800138000")});
    }

    void accountStateKeepsTheUserOut_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("not activated") << 1 << QStringLiteral("账号未激活，请联系客服！");
        QTest::newRow("disabled") << 3 << QStringLiteral("账号已停用，请联系客服！");
        QTest::newRow("illegal") << 4 << QStringLiteral("非法账号！");
    }

    // Result 0 with an account state the login dialog refuses: the same
    // refusal, never 成功, and an exit status a script sees.
    void accountStateKeepsTheUserOut()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.state = quint8(state);
        f.sim.addAccount(account);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("login")}, password(f));
        QCOMPARE(run.lines(), QStringList({QStringLiteral("result=0 state=%1").arg(state), text}));
        QCOMPARE(run.exitCode, 3);
    }

    void gatewayRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("wrong password") << QStringList{QStringLiteral("login")} << QStringLiteral("nope") << qint64(100)
                                        << QStringList{QStringLiteral("result=102"),
                                                       QStringLiteral("用户名或密码错误")};
        QTest::newRow("balance short") << QStringList{QStringLiteral("submit"), QStringLiteral("--to"),
                                                      QStringLiteral("1,2"), QStringLiteral("--text"),
                                                      QStringLiteral("x")}
                                       << QStringLiteral("abc") << qint64(19)
                                       << QStringList{QStringLiteral("result=103"), QStringLiteral("提交短信余额不足")};
    }

    void gatewayRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, passwordText);
        QFETCH(qint64, balance);
        QFETCH(QStringList, expected);
        GatewayFixture f;
        f.sim.setBalancePoints(f.account(), balance);
        const CliRun run = runCli(base(f) + arguments, {{QStringLiteral("MOYUN_PASSWORD"), passwordText}});
        QCOMPARE(run.lines(), expected);
        QCOMPARE(run.exitCode, 2);
    }

    void codeWithoutTextPrintsOnlyTheCode()
    {
        GatewayFixture f;
        SimFaults faults;
        faults.forceResult = 999;
        f.sim.setFaults(faults);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("fee")}, password(f));
        QCOMPARE(run.lines(), QStringList{QStringLiteral("result=999")});
        QCOMPARE(run.exitCode, 2);
    }

    void failedExchange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failureText");
        QTest::newRow("login") << QStringLiteral("login") << QStringLiteral("Login error");
        QTest::newRow("balance") << QStringLiteral("balance") << QStringLiteral("查询余额失败！");
        QTest::newRow("receive") << QStringLiteral("receive") << QStringLiteral("ReceiveSms error");
    }

    void failedExchange()
    {
        QFETCH(QString, command);
        QFETCH(QString, failureText);
        GatewayFixture f;
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        f.sim.setFaults(faults);
        const CliRun run = runCli(base(f) + QStringList{command}, password(f));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.trimmed(), QStringLiteral("moyun-cli %1: %2").arg(command, failureText));
        QCOMPARE(run.exitCode, 1);
    }

    void balanceThatIsNoAmount()
    {
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.balanceText = QStringLiteral("12.345");
        f.sim.addAccount(account);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("balance")}, password(f));
        QCOMPARE(run.lines().constFirst(), QStringLiteral("result=0 balance=12.345"));
        QVERIFY(run.err.contains(QStringLiteral("12.345")));
        QCOMPARE(run.exitCode, 1);
    }

    void receivePrintsOneLinePerMessage()
    {
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.inboxBatch = 2;
        account.inbox = {{QStringLiteral("收到"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")},
                         {QStringLiteral("a\tb"), QStringLiteral("20250301093001"), QStringLiteral("13912345678")},
                         {QStringLiteral("third"), QStringLiteral("20250301093002"), QStringLiteral("13700000000")}};
        f.sim.addAccount(account);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("receive")}, password(f));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.lines(), QStringList({QStringLiteral("13800138000\t20250301093000\t收到"),
                                           QStringLiteral("13912345678\t20250301093001\ta b"),
                                           QStringLiteral("13700000000\t20250301093002\tthird")}));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(f.sim.journalSize(), 3); // two rounds with messages, one that ends the fetch
    }

    void receiveStopsAtItsBoundAndSaysMoreWait()
    {
        // A gateway that hands out one message and always asks again.
        GatewayFixture f;
        SimFaults faults;
        faults.rawAnswer = be32(0) + be32(16) + be32(0) + be32(1) + QByteArray(1, '\1') + field("reply", 140) +
                           field("20250301", 14) + field("13800138000", 21);
        f.sim.setFaults(faults);
        const CliRun run = runCli(base(f) + QStringList{QStringLiteral("receive")}, password(f));
        QCOMPARE(run.lines().size(), kMaxReceiveRounds);
        QCOMPARE(run.lines().constFirst(), QStringLiteral("13800138000\t20250301\treply"));
        QVERIFY2(run.err.contains(QStringLiteral("more messages wait")), qPrintable(run.err));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(f.sim.journalSize(), kMaxReceiveRounds);
    }

    void passwordChange()
    {
        GatewayFixture f;
        CliRun run = runCli(base(f) + QStringList{QStringLiteral("password")},
                            {{QStringLiteral("MOYUN_PASSWORD"), f.password()},
                             {QStringLiteral("MOYUN_NEW_PASSWORD"), QStringLiteral("新密码")}});
        QCOMPARE(run.lines().constFirst(), QStringLiteral("result=0"));
        QCOMPARE(run.exitCode, 0);
        run = runCli(base(f) + QStringList{QStringLiteral("login")},
                     {{QStringLiteral("MOYUN_PASSWORD"), QStringLiteral("新密码")}});
        QCOMPARE(run.exitCode, 0);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no account") << QStringList{QStringLiteral("--gateway"), QStringLiteral("127.0.0.1:1"),
                                                   QStringLiteral("login")};
        QTest::newRow("bad gateway") << QStringList{QStringLiteral("--gateway"), QStringLiteral("host:port"),
                                                    QStringLiteral("--account"), QStringLiteral("a"),
                                                    QStringLiteral("login")};
        QTest::newRow("gateway port out of range")
            << QStringList{QStringLiteral("--gateway"), QStringLiteral("127.0.0.1:70000"), QStringLiteral("--account"),
                           QStringLiteral("a"), QStringLiteral("login")};
        QTest::newRow("stray argument") << QStringList{QStringLiteral("--account"), QStringLiteral("a"),
                                                       QStringLiteral("login"), QStringLiteral("extra")};
        QTest::newRow("submit without --to")
            << QStringList{QStringLiteral("--account"), QStringLiteral("a"), QStringLiteral("submit"),
                           QStringLiteral("--text"), QStringLiteral("x")};
        QTest::newRow("submit with empty --to") << QStringList{
            QStringLiteral("--account"), QStringLiteral("a"),      QStringLiteral("submit"), QStringLiteral("--to"),
            QStringLiteral(" , "),       QStringLiteral("--text"), QStringLiteral("x")};
        QTest::newRow("text longer than a page") << QStringList{
            QStringLiteral("--account"), QStringLiteral("a"),      QStringLiteral("submit"),  QStringLiteral("--to"),
            QStringLiteral("1"),         QStringLiteral("--text"), QString(71, QChar(0x77ED))};
        QTest::newRow("bad schedule") << QStringList{
            QStringLiteral("--account"), QStringLiteral("a"),    QStringLiteral("submit"),
            QStringLiteral("--to"),      QStringLiteral("1"),    QStringLiteral("--text"),
            QStringLiteral("x"),         QStringLiteral("--at"), QStringLiteral("20251332000000")};
        QTest::newRow("version value missing")
            << QStringList{QStringLiteral("--account"), QStringLiteral("a"), QStringLiteral("version"),
                           QStringLiteral("--client-version")};
        QTest::newRow("password without a new one")
            << QStringList{QStringLiteral("--account"), QStringLiteral("a"), QStringLiteral("password")};
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        GatewayFixture f; // listening, so a request that went out would show in the journal
        QStringList withGateway = arguments;
        if (!withGateway.contains(QStringLiteral("--gateway")))
            withGateway = QStringList{QStringLiteral("--gateway"), QStringLiteral("127.0.0.1:%1").arg(f.sim.port())} +
                          withGateway;
        const CliRun run = runCli(withGateway, password(f));
        QCOMPARE(run.exitCode, 64);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(f.sim.journalSize(), 0);
    }

    void homeWithoutNetSetConnectsDirectly()
    {
        GatewayFixture f;
        ScratchHome home(false);
        const CliRun run =
            runCli(QStringList{QStringLiteral("--home"), home.path()} + base(f) + QStringList{QStringLiteral("login")},
                   password(f));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(f.sim.journal().constLast().peerAddress, QStringLiteral("127.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestGatewayCli)
#include "TestGatewayCli.moc"
