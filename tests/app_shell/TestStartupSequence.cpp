// The account queries after a login, against the gateway simulator over TCP.

#include "GatewaySimulator.h"
#include "app/StartupSequence.h"
#include "gateway/BCS_API.h"

#include <QTest>
#include <QThread>

#include <functional>

namespace {

// Records what the window would show, in order.
class Recorder : public StartupSequenceListener
{
public:
    // Each entry carries a prefix naming the callback that made it, so one list proves the order
    // across status texts, warnings, notices and updater runs.
    QStringList events;
    // Called from statusText after the entry is stored. A test can use it to act between a status
    // and the exchange that follows it; when left empty, nothing is called.
    std::function<void(const QString &)> onStatus;
    // What runUpdater answers to the sequence. The default, false, stands for an updater that did
    // not complete.
    bool updaterResult = false;

    void statusText(const QString &text) override
    {
        events << QStringLiteral("status:") + text;
        if (onStatus)
            onStatus(text);
    }
    void queryFailed(const QString &errorText) override { events << QStringLiteral("warning:") + errorText; }
    void manualUpgradeNotice(const QString &text) override { events << QStringLiteral("notice:") + text; }
    bool runUpdater(const QString &updateUrl) override
    {
        events << QStringLiteral("updater:") + updateUrl;
        return updaterResult;
    }
};

// Builds the entry Recorder::statusText would store, so the prefix here must stay the same as the
// one there. The StartupTexts constants are UTF-8 bytes, hence fromUtf8.
QString status(const char *text)
{
    return QStringLiteral("status:") + QString::fromUtf8(text);
}

} // namespace

// All tests share one simulator and one API object; init() puts the simulator back to a known
// state before each of them. Account values and recorders are local to a test, so nothing read
// from the gateway carries over.
class TestStartupSequence : public QObject
{
    Q_OBJECT

    GatewaySimulator m_sim;
    TBCS_API m_api;

    // The account the simulator knows by default. Name and password must match those that run()
    // sends. Version state 1 makes an ordinary run end with the VersionLatest status; tests that
    // need another answer change a copy and add it again.
    SimAccount account() const
    {
        SimAccount a;
        a.name = QStringLiteral("zhang");
        a.password = QStringLiteral("secret1");
        a.balancePoints = 150025;
        a.agent = QStringLiteral("墨云演示服务商 电话：400-800-6688");
        a.pageChars = 70;
        a.longMaxChars = 500;
        a.longFeeChars = 67;
        a.versionState = 1;
        return a;
    }

    // The queries and the version check, as the main window runs them.
    StartupSequenceOutcome run(AccountValues &values, Recorder &recorder, bool online = true)
    {
        const QString name = QStringLiteral("zhang");
        const QString password = QStringLiteral("secret1");
        // False means that the queries were not made, as when offline. The version check is then
        // left out too, and the caller gets a default outcome.
        if (!RunAccountQueries(m_api, online, name, password, values, recorder))
            return {};
        return RunVersionCheck(m_api, name, password, QStringLiteral("1.0.0.336"), values, recorder);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Port 0 leaves the choice of a free port to the system, so the port can be read from the
        // simulator only after the start has succeeded.
        QVERIFY2(m_sim.start(0, &error), qPrintable(error));
        m_api.Host = GatewaySimulator::host();
        m_api.Port = m_sim.port();
        m_api.ConnectTimeoutMs = 5000;
        m_api.ReadTimeoutMs = 5000;
        m_api.WriteTimeoutMs = 5000;
    }

    void init()
    {
        // Faults and changed accounts outlive the test that set them. Adding the account again
        // under the same name replaces what a test such as versionStates left, and clearing the
        // journal lets each test count its requests from zero.
        m_sim.setFaults({});
        m_sim.addAccount(account());
        m_sim.clearJournal();
    }

    void queriesFillTheAccountValues()
    {
        AccountValues values;
        Recorder recorder;
        run(values, recorder);
        // Points are hundredths of the balance unit: balanceQuery_data turns the text "1500" into
        // 150000 points, so 150025 points are a balance of 1500.25.
        QCOMPARE(values.BalancePoints, 150025);
        QCOMPARE(values.AgentInfo, QStringLiteral("墨云演示服务商 电话：400-800-6688"));
        QCOMPARE(values.MobilePageChars, 70);
        QCOMPARE(values.LongSmsMaxChars, 500);
        QCOMPARE(values.LongSmsFeeChars, 67);
        QCOMPARE(FormatAccountLine(QStringLiteral("zhang"), values.BalancePoints, values.AgentInfo),
                 QStringLiteral("账户：zhang   余额：150025点   墨云演示服务商 电话：400-800-6688"));
        // Eight status texts but only five requests: Updating, CheckingUpdate and VersionLatest
        // announce no exchange of their own. Comparing the whole list also shows that no warning
        // came in between.
        QCOMPARE(recorder.events,
                 (QStringList{status(StartupTexts::Updating), status(StartupTexts::QueryingBalance),
                              status(StartupTexts::QueryingAgent), status(StartupTexts::QueryingFee),
                              status(StartupTexts::QueryingLongSms), status(StartupTexts::CheckingUpdate),
                              status(StartupTexts::QueryingVersion), status(StartupTexts::VersionLatest)}));

        // Five requests in this order, each with the session's account, and
        // the version query carries the installed version.
        const auto journal = m_sim.journal();
        QStringList commands;
        for (const SimJournalEntry &entry : journal) {
            commands << entry.command;
            QCOMPARE(entry.account, QStringLiteral("zhang"));
            QVERIFY(entry.digestMatches);
        }
        QCOMPARE(commands, (QStringList{QStringLiteral("QueryBalance"), QStringLiteral("GetTagentInfo"),
                                        QStringLiteral("GetSMSFeeInfo"), QStringLiteral("getLONGSMSINFO"),
                                        QStringLiteral("GetClientNewVersInfo")}));
        // The comparison above has proved that the journal is not empty and that its last entry is
        // the version query, so last() can be read here.
        QCOMPARE(journal.last().fields.value(QStringLiteral("clientVersion")).toString(), QStringLiteral("1.0.0.336"));
    }

    // Through a runner (a window's), every exchange runs on its worker
    // thread while the listener is told on this one; the values are the same.
    void exchangesRunThroughTheRunner()
    {
        AccountValues values;
        Recorder recorder;
        QThread *const here = QThread::currentThread();
        bool listenerOnThisThread = true;
        // The flag is gathered with &= so that one call on the wrong thread leaves it false for
        // good. It is checked at the end of the test because a QVERIFY inside the lambda would
        // only return from the lambda.
        recorder.onStatus = [&](const QString &) { listenerOnThisThread &= QThread::currentThread() == here; };
        ExchangeThread worker;
        int exchanges = 0;
        bool exchangesElsewhere = true;
        const ExchangeRunner runner = [&](std::function<void()> exchange) {
            ++exchanges;
            // The inner lambda holds exchange by reference, and that parameter ends with this
            // call. worker.run must therefore not return before the exchange has finished; the
            // checks after the calls also count on finished values.
            worker.run([&] {
                exchangesElsewhere &= QThread::currentThread() != here;
                exchange();
            });
        };
        const QString name = QStringLiteral("zhang");
        const QString password = QStringLiteral("secret1");
        QVERIFY(RunAccountQueries(m_api, true, name, password, values, recorder, runner));
        RunVersionCheck(m_api, name, password, QStringLiteral("1.0.0.336"), values, recorder, runner);
        QString error;
        QVERIFY(QueryBalancePoints(m_api, name, password, values, &error, runner));
        // Four account queries, one version query and the single balance query make six. An
        // exchange that bypassed the runner would lower the count.
        QCOMPARE(exchanges, 6);
        QVERIFY(exchangesElsewhere);
        QVERIFY(listenerOnThisThread);
        QCOMPARE(values.BalancePoints, 150025);
        QCOMPARE(values.LongSmsMaxChars, 500);

        // A failed exchange is raised on this thread and reported as before.
        SimFaults silent;
        silent.closeWithoutAnswer = true;
        m_sim.setFaults(silent);
        Recorder failing;
        // The result is true although every exchange breaks: it says that the sequence ran, not
        // that the queries succeeded. Each of the four queries leaves its own warning.
        QVERIFY(RunAccountQueries(m_api, true, name, password, values, failing, runner));
        QCOMPARE(failing.events.filter(QStringLiteral("warning:")).size(), 4);
        m_sim.setFaults({});
    }

    void offlineSendsNothing()
    {
        AccountValues values;
        Recorder recorder;
        // Offline, the call returns false before the first status text, so even Updating is not
        // shown and the values keep their zeros.
        QVERIFY(!RunAccountQueries(m_api, false, QStringLiteral("zhang"), QStringLiteral("secret1"), values, recorder));
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(values.BalancePoints, 0);
        QCOMPARE(values.MobilePageChars, 0);
        QCOMPARE(values.LongSmsMaxChars, 0);
        QCOMPARE(values.LongSmsFeeChars, 0);
        // Gives a request sent by mistake time to reach the simulator; without the wait, an empty
        // journal could merely mean that it was read too early.
        QTest::qWait(100);
        QCOMPARE(m_sim.journalSize(), 0);
    }

    void failedQueryIsShownAndTheSequenceGoesOn()
    {
        // The balance exchange breaks (the gateway closes without answering);
        // the other four still run.
        AccountValues values;
        // Differs both from the initial 0 and from the account's 150025, so the check below can
        // tell a kept value from a cleared or a filled one.
        values.BalancePoints = 777;
        Recorder recorder;
        SimFaults broken;
        broken.closeWithoutAnswer = true;
        // A query's status text comes before its exchange. Setting the fault at QueryingBalance
        // and lifting it at QueryingAgent therefore breaks exactly one exchange.
        recorder.onStatus = [&](const QString &text) {
            if (text == QString::fromUtf8(StartupTexts::QueryingBalance))
                m_sim.setFaults(broken);
            else if (text == QString::fromUtf8(StartupTexts::QueryingAgent))
                m_sim.setFaults({});
        };
        run(values, recorder);
        const int warning = recorder.events.indexOf(QStringLiteral("warning:查询余额失败！"));
        // indexOf gives -1 when the warning is missing. Asking for more than 0, and not just 0 or
        // more, also keeps the index warning - 1 below within the list.
        QVERIFY2(warning > 0, qPrintable(recorder.events.join(QLatin1Char('\n'))));
        QCOMPARE(recorder.events.at(warning - 1), status(StartupTexts::QueryingBalance));
        QCOMPARE(recorder.events.at(warning + 1), status(StartupTexts::QueryingAgent));
        QCOMPARE(values.BalancePoints, 777);
        QCOMPARE(values.AgentInfo, account().agent);
        QCOMPARE(values.LongSmsFeeChars, 67);
        QCOMPARE(recorder.events.last(), status(StartupTexts::VersionLatest));
    }

    void refusedQueryKeepsTheOldValue()
    {
        AccountValues values;
        values.BalancePoints = 4200;
        values.AgentInfo = QStringLiteral("旧的服务商");
        Recorder recorder;
        SimFaults refused;
        // The gateway answers here, but with a refusing result. Nothing lifts the fault during the
        // run, so all five queries are refused: preset values stay, unset ones remain 0 and the
        // version state is 0.
        refused.forceResult = 102;
        m_sim.setFaults(refused);
        const StartupSequenceOutcome outcome = run(values, recorder);
        QCOMPARE(values.BalancePoints, 4200);
        QCOMPARE(values.AgentInfo, QStringLiteral("旧的服务商"));
        QCOMPARE(values.MobilePageChars, 0);
        QCOMPARE(outcome.versionState, 0);
        // A refusal is no failure: nothing is shown for it.
        for (const QString &event : recorder.events)
            QVERIFY2(!event.startsWith(QStringLiteral("warning:")), qPrintable(event));
        // With no version state received, no text follows the version query, so its own status is
        // the last event.
        QCOMPARE(recorder.events.last(), status(StartupTexts::QueryingVersion));
    }

    void versionStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<bool>("updaterCompletes");
        // The events that must follow the QueryingVersion status, in order and complete.
        QTest::addColumn<QStringList>("tail");
        const QString url = QStringLiteral("http://127.0.0.1:9/UpdateConfig.ini");
        QTest::newRow("1 latest") << 1 << QString() << false << QStringList{status(StartupTexts::VersionLatest)};
        // State 2 offers an upgrade, but with an empty address the updater is not run: the upgrade
        // text stands alone. The next two rows have an address and differ only in what the updater
        // answers; UpdateDone follows only when it completed.
        QTest::newRow("2 without address")
            << 2 << QString() << false << QStringList{status(StartupTexts::VersionUpgrade)};
        QTest::newRow("2 updater not completed")
            << 2 << url << false << QStringList{status(StartupTexts::VersionUpgrade), QStringLiteral("updater:") + url};
        QTest::newRow("2 updater completed")
            << 2 << url << true
            << QStringList{status(StartupTexts::VersionUpgrade), QStringLiteral("updater:") + url,
                           status(StartupTexts::UpdateDone)};
        QTest::newRow("3 manual upgrade")
            << 3 << url << false
            << QStringList{QStringLiteral("notice:") + QString::fromUtf8(StartupTexts::VersionManual)};
        QTest::newRow("4 unknown version")
            << 4 << QString() << false << QStringList{status(StartupTexts::VersionUnknown)};
        // A state outside 1 to 4 shows nothing at all, yet the outcome still carries the 9.
        QTest::newRow("other state") << 9 << QString() << false << QStringList{};
    }

    void versionStates()
    {
        QFETCH(int, state);
        QFETCH(QString, updateUrl);
        QFETCH(bool, updaterCompletes);
        QFETCH(QStringList, tail);
        SimAccount a = account();
        a.versionState = quint8(state);
        a.updateUrl = updateUrl;
        // Same name as the account added by init(), so this one takes its place for the run.
        m_sim.addAccount(a);
        AccountValues values;
        Recorder recorder;
        recorder.updaterResult = updaterCompletes;
        const StartupSequenceOutcome outcome = run(values, recorder);
        QCOMPARE(outcome.versionState, state);
        QCOMPARE(values.UpdateUrl, updateUrl);
        const int versionQuery = recorder.events.indexOf(status(StartupTexts::QueryingVersion));
        QVERIFY(versionQuery >= 0);
        // Compares everything after the version query, so an extra event fails the row just as a
        // missing one does.
        QCOMPARE(recorder.events.mid(versionQuery + 1), tail);
        // Tells that the updater was started, not that it completed: both rows with state 2 and an
        // address expect true. State 3 expects false although it has an address.
        QCOMPARE(outcome.updaterStarted, state == 2 && !updateUrl.isEmpty());
    }

    void balanceThatDoesNotConvertEscapes()
    {
        SimAccount a = account();
        // At 100 points to the unit this text would come to 1234.5 points, which is not a whole
        // number.
        a.balanceText = QStringLiteral("12.345");
        m_sim.addAccount(a);
        AccountValues values;
        Recorder recorder;
        // The conversion error leaves the sequence as an exception, unlike a broken exchange,
        // which becomes a warning and lets the next query run.
        QVERIFY_THROWS_EXCEPTION(BalanceConversionError, run(values, recorder));
        QString error;
        // The direct query throws as well and does not report through its error text. The same
        // values object served both calls, so the 0 below covers both.
        QVERIFY_THROWS_EXCEPTION(BalanceConversionError, QueryBalancePoints(m_api, a.name, a.password, values, &error));
        QCOMPARE(values.BalancePoints, 0);
    }

    void balanceQuery_data()
    {
        QTest::addColumn<QString>("balanceText");
        QTest::addColumn<int>("points");
        QTest::newRow("whole") << QStringLiteral("1500") << 150000;
        QTest::newRow("half") << QStringLiteral("0.5") << 50;
        // In binary floating point 0.29 * 100 is slightly below 29, so cutting off the fraction
        // would give 28 points. The row holds the conversion to rounding.
        QTest::newRow("rounding") << QStringLiteral("0.29") << 29;
    }

    void balanceQuery()
    {
        QFETCH(QString, balanceText);
        QFETCH(int, points);
        SimAccount a = account();
        a.balanceText = balanceText;
        m_sim.addAccount(a);
        AccountValues values;
        QString error;
        QVERIFY(QueryBalancePoints(m_api, a.name, a.password, values, &error));
        QCOMPARE(values.BalancePoints, points);
        QVERIFY(error.isEmpty());
    }

    void balanceQueryFailure()
    {
        AccountValues values;
        values.BalancePoints = 31;
        QString error;
        SimFaults broken;
        broken.closeWithoutAnswer = true;
        m_sim.setFaults(broken);
        // Outside the sequence a broken exchange gives false and an error text, the same text that
        // the sequence passes to queryFailed. The old 31 points stay.
        QVERIFY(!QueryBalancePoints(m_api, QStringLiteral("zhang"), QStringLiteral("secret1"), values, &error));
        QCOMPARE(error, QStringLiteral("查询余额失败！"));
        QCOMPARE(values.BalancePoints, 31);
    }
};

// Runs under QCoreApplication: the tests need an event loop for the sockets but no widgets and no
// display.
QTEST_GUILESS_MAIN(TestStartupSequence)
#include "TestStartupSequence.moc"
