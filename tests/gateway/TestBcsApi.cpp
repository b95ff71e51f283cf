// The gateway client against the simulator over real TCP: the bytes of every
// request, the reading of every answer, and the failures of an exchange.

#include "GatewayTestSupport.h"

#include "gateway/ExchangeThread.h"
#include "gateway/GatewayRecords.h"
#include "gateway/SubmitPage.h"

#include "BuildSettings.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <functional>

namespace {

const QByteArray kAbcDigest = QByteArray("900150983CD24FB0D6963F7D28E17F72") + QByteArray(4, '\0');

// Every operation, called by name with the fixture's account; returns the
// Result it left and the text of the exception it raised, if any.
struct Outcome {
    int result = -1;
    QString failure;
};

Outcome runOperation(GatewayFixture &f, const QString &name)
{
    Outcome outcome;
    const QString a = f.account();
    const QString p = f.password();
    const QString numbers = QStringLiteral("13800138000");
    const QString when = QStringLiteral("20250304080000");
    try {
        if (name == QLatin1String("Login")) {
            TLoginResponse r;
            r.Result = 77;
            try {
                f.api.Login(a, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("QueryBalance")) {
            TQueryBalanceResponse r;
            try {
                f.api.QueryBalance(a, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("ChangePassword")) {
            TChangePasswordResponse r;
            try {
                f.api.ChangePassword(a, p, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("GetSMSFeeInfo")) {
            TSMSFeeInfoResponse r;
            try {
                f.api.GetSMSFeeInfo(a, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("GetTagentInfo")) {
            TTagentInfoResponse r;
            try {
                f.api.GetTagentInfo(a, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("getLONGSMSINFO")) {
            TLongSmsInfoResponse r;
            try {
                f.api.getLONGSMSINFO(a, p, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("GetClientNewVersInfo")) {
            TClientNewVersInfoResponse r;
            try {
                f.api.GetClientNewVersInfo(a, p, QStringLiteral("1.0.0.0"), r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("SendSms")) {
            TSendSmsResponse r;
            try {
                f.api.SendSms(a, p, numbers, 1, QStringLiteral("hi"), 2, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("SendLongSms")) {
            TSendSmsResponse r;
            try {
                f.api.SendLongSms(a, p, numbers, 1, QStringLiteral("hi"), 2, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("SendTimeSms")) {
            TSendSmsResponse r;
            try {
                f.api.SendTimeSms(a, p, numbers, 1, when, QStringLiteral("hi"), 2, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("SendTimeLongSms")) {
            TSendSmsResponse r;
            try {
                f.api.SendTimeLongSms(a, p, numbers, 1, when, QStringLiteral("hi"), 2, r);
            } catch (...) {
                outcome.result = r.Result;
                throw;
            }
            outcome.result = r.Result;
        } else if (name == QLatin1String("ReceiveSms")) {
            QStringList c, t, s;
            f.api.ReceiveSms(a, p, c, t, s);
            outcome.result = 0;
        } else {
            qFatal("unknown operation");
        }
    } catch (const EBCS_Error &e) {
        outcome.failure = e.Message();
    }
    return outcome;
}

void addOperationRows()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failureText");
    const char *rows[][2] = {
        {"Login", "Login error"},
        {"QueryBalance", "查询余额失败！"},
        {"ChangePassword", "ChangePassword error"},
        {"GetSMSFeeInfo", "GetSMSFeeInfo error"},
        {"GetTagentInfo", "GetTagentInfo error"},
        {"getLONGSMSINFO", "getLONGSMSINFO error"},
        {"GetClientNewVersInfo", "GetClientNewVersInfo error"},
        {"SendSms", "SendSms error"},
        {"SendLongSms", "SendLongSms error"},
        {"SendTimeSms", "SendTimeSms error"},
        {"SendTimeLongSms", "SendTimeLongSms error"},
        {"ReceiveSms", "ReceiveSms error"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

} // namespace

class TestBcsApi : public QObject
{
    Q_OBJECT

private slots:
    void loginRequestIsByteExact()
    {
        GatewayFixture f;
        TLoginResponse response;
        f.api.Login(f.account(), f.password(), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(int(response.AccountState), 2);

        QByteArray expected = QByteArray::fromHex("0000004F"
                                                  "00000001"
                                                  "1210CB4B");
        expected += field("alice", 21);
        expected += kAbcDigest;
        expected += QByteArray(BuildSettings::ClientCode); // ten bytes, no terminator
        QCOMPARE(expected.size(), 79);
        QCOMPARE(hex(f.lastRaw()), hex(expected));
    }

    void headerOfEveryCommand_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<quint32>("command");
        QTest::addColumn<int>("size");
        QTest::newRow("Login") << QStringLiteral("Login") << 1u << 79;
        QTest::newRow("QueryBalance") << QStringLiteral("QueryBalance") << 3u << 69;
        QTest::newRow("ChangePassword") << QStringLiteral("ChangePassword") << 4u << 105;
        QTest::newRow("GetSMSFeeInfo") << QStringLiteral("GetSMSFeeInfo") << 5u << 69;
        QTest::newRow("GetTagentInfo") << QStringLiteral("GetTagentInfo") << 6u << 69;
        QTest::newRow("SendSms") << QStringLiteral("SendSms") << 7u << 214 + 11;
        QTest::newRow("SendTimeSms") << QStringLiteral("SendTimeSms") << 8u << 228 + 11;
        QTest::newRow("ReceiveSms") << QStringLiteral("ReceiveSms") << 16u << 69;
        QTest::newRow("GetClientNewVersInfo") << QStringLiteral("GetClientNewVersInfo") << 17u << 94;
        QTest::newRow("getLONGSMSINFO") << QStringLiteral("getLONGSMSINFO") << 18u << 69;
        QTest::newRow("SendLongSms") << QStringLiteral("SendLongSms") << 19u << 1074 + 11;
        QTest::newRow("SendTimeLongSms") << QStringLiteral("SendTimeLongSms") << 20u << 1088 + 11;
    }

    void headerOfEveryCommand()
    {
        QFETCH(QString, operation);
        QFETCH(quint32, command);
        QFETCH(int, size);
        GatewayFixture f;
        const Outcome outcome = runOperation(f, operation);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.result, 0);
        const QByteArray raw = f.lastRaw();
        QCOMPARE(raw.size(), size);
        QCOMPARE(hex(raw.left(12)), hex(be32(quint32(size)) + be32(command) + be32(303090507u)));
        QCOMPARE(hex(raw.mid(12, 21)), hex(field("alice", 21)));
        QCOMPARE(hex(raw.mid(33, 36)), hex(kAbcDigest));
    }

    void sequenceNumberFollowsTheClock_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<quint32>("sequence");
        QTest::newRow("3 March 09:05:07") << QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7)) << 303090507u;
        QTest::newRow("25 December 18:44:55") << QDateTime(QDate(2024, 12, 25), QTime(18, 44, 55)) << 1225184455u;
        QTest::newRow("1 January midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)) << 101000000u;
        QTest::newRow("31 December 23:59:59") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << 1231235959u;
    }

    void sequenceNumberFollowsTheClock()
    {
        QFETCH(QDateTime, at);
        QFETCH(quint32, sequence);
        FixedClock clock(at);
        TBCS_API api(nullptr, &clock);
        QCOMPARE(hex(api.SetHead(5, 69)), hex(be32(69) + be32(5) + be32(sequence)));
    }

    void requestsWithinOneSecondShareTheSequenceNumber()
    {
        GatewayFixture f;
        f.clock.set(QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7, 10)));
        TLoginResponse response;
        f.api.Login(f.account(), f.password(), response);
        const QByteArray first = f.lastRaw();
        f.clock.set(QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7, 990)));
        f.api.Login(f.account(), f.password(), response);
        QCOMPARE(hex(f.lastRaw()), hex(first));
        f.clock.set(QDateTime(QDate(2025, 3, 3), QTime(9, 5, 8, 0)));
        f.api.Login(f.account(), f.password(), response);
        QCOMPARE(hex(f.lastRaw().mid(8, 4)), hex(be32(303090508u)));
    }

    void invalidClockFailsSetHead()
    {
        FixedClock clock{QDateTime()};
        TBCS_API api(nullptr, &clock);
        try {
            api.SetHead(1, 79);
            QFAIL("SetHead accepted an invalid time");
        } catch (const EBCS_Error &e) {
            QCOMPARE(e.Message(), QStringLiteral("SetHead error"));
        }
    }

    void passwordDigestField_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty is the digest of zero bytes")
            << QString() << QByteArray("D41D8CD98F00B204E9800998ECF8427E");
        QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray("900150983CD24FB0D6963F7D28E17F72");
        QTest::newRow("GBK bytes of Chinese")
            << QStringLiteral("密码") << QByteArray("D2293E30F0C964C5F6242486AA8A483C");
        QTest::newRow("longer than the field")
            << QString(100, QLatin1Char('x')) << QByteArray("AED563ECAFB4BCC5654C597A421547B2");
    }

    void passwordDigestField()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, digest);
        GatewayFixture f;
        SimAccount account;
        account.name = QStringLiteral("bob");
        account.password = password;
        f.sim.addAccount(account);
        TQueryBalanceResponse response;
        f.api.QueryBalance(QStringLiteral("bob"), password, response);
        QCOMPARE(response.Result, 0); // the simulator checked the whole 36 bytes
        QCOMPARE(hex(f.lastRaw().mid(33, 36)), hex(digest + QByteArray(4, '\0')));
    }

    void accountNameIsCutAtItsField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("fills the field") << QString(21, QLatin1Char('n')) << QByteArray(21, 'n');
        QTest::newRow("cut to 21") << QString(30, QLatin1Char('n')) << QByteArray(21, 'n');
        QTest::newRow("GBK, never half a character")
            << QString(11, QChar(0x77ED)) << QByteArray::fromHex("b6cc").repeated(10) + QByteArray(1, '\0');
    }

    void accountNameIsCutAtItsField()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        GatewayFixture f;
        TLoginResponse response;
        f.api.Login(name, f.password(), response);
        QCOMPARE(response.Result, 102); // no such account: answered, not failed
        QCOMPARE(hex(f.lastRaw().mid(12, 21)), hex(bytes));
    }

    void clientVersionField_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("short") << QStringLiteral("1.0.0.0") << field("1.0.0.0", 25);
        QTest::newRow("exactly 25 bytes, no terminator") << QString(25, QLatin1Char('9')) << QByteArray(25, '9');
        QTest::newRow("26 bytes cut to 25")
            << QStringLiteral("12345678901234567890123456") << QByteArray("1234567890123456789012345");
        QTest::newRow("double-byte character across the end")
            << QString(24, QLatin1Char('v')) + QStringLiteral("版") << field(QByteArray(24, 'v'), 25);
    }

    void clientVersionField()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, bytes);
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.versionState = 2;
        account.updateUrl = QStringLiteral("http://127.0.0.1/UpdateConfig.ini");
        f.sim.addAccount(account);
        TClientNewVersInfoResponse response;
        f.api.GetClientNewVersInfo(f.account(), f.password(), version, response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(int(response.VersionState), 2);
        QCOMPARE(response.UpdateUrl, QStringLiteral("http://127.0.0.1/UpdateConfig.ini"));
        QCOMPARE(hex(f.lastRaw().mid(69)), hex(bytes));
    }

    void changePasswordSendsBothDigests()
    {
        GatewayFixture f;
        TChangePasswordResponse response;
        f.api.ChangePassword(f.account(), f.password(), QStringLiteral("newpass"), response);
        QCOMPARE(response.Result, 0);
        const QByteArray raw = f.lastRaw();
        QCOMPARE(hex(raw.mid(33, 36)), hex(kAbcDigest));
        QCOMPARE(hex(raw.mid(69, 36)), hex(QByteArray("E6053EB8D35E02AE40BEEEACEF203C1A") + QByteArray(4, '\0')));
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        QCOMPARE(login.Result, 102);
        f.api.Login(f.account(), QStringLiteral("newpass"), login);
        QCOMPARE(login.Result, 0);
    }

    void answersAreDecoded()
    {
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.balancePoints = 150025;
        account.fee = QStringLiteral("0.085");
        account.feeReserved = -7;
        account.pageChars = 64;
        account.longMaxChars = 350;
        account.longFeeChars = 60;
        account.agent = QString(60, QChar(0x58A8)); // 120 bytes: the field without a terminator
        account.state = 2;
        f.sim.addAccount(account);

        TQueryBalanceResponse balance;
        f.api.QueryBalance(f.account(), f.password(), balance);
        QCOMPARE(balance.Result, 0);
        QCOMPARE(balance.BalanceText, QStringLiteral("1500.25"));

        TSMSFeeInfoResponse fee;
        f.api.GetSMSFeeInfo(f.account(), f.password(), fee);
        QCOMPARE(fee.Result, 0);
        QCOMPARE(fee.FeeText, QStringLiteral("0.085"));
        QCOMPARE(fee.Reserved, -7);
        QCOMPARE(fee.MobilePageChars, 64);

        TTagentInfoResponse agent;
        f.api.GetTagentInfo(f.account(), f.password(), agent);
        QCOMPARE(agent.Result, 0);
        QCOMPARE(agent.AgentInfo, QString(60, QChar(0x58A8)));

        TLongSmsInfoResponse longSms;
        f.api.getLONGSMSINFO(f.account(), f.password(), longSms);
        QCOMPARE(longSms.Result, 0);
        QCOMPARE(longSms.LongSmsMaxChars, 350);
        QCOMPARE(longSms.LongSmsFeeChars, 60);
    }

    void answersAreReadFromTheirOffsets()
    {
        // Answers built byte by byte from the record layouts, not by the
        // simulator's own encoder: each field is read where the gateway puts it.
        GatewayFixture f;
        const QByteArray head = be32(0) + be32(0) + be32(0); // not checked
        const auto answer = [&f](const QByteArray &bytes) {
            SimFaults faults;
            faults.rawAnswer = bytes;
            f.sim.setFaults(faults);
        };

        answer(head + be32(0) + QByteArray(1, '\4') + QByteArray(1, '\x7F'));
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        QCOMPARE(login.Result, 0);
        QCOMPARE(int(login.AccountState), 4);

        answer(head + be32(0) + QByteArray("12345678.90")); // 11 bytes, no terminator
        TQueryBalanceResponse balance;
        f.api.QueryBalance(f.account(), f.password(), balance);
        QCOMPARE(balance.BalanceText, QStringLiteral("12345678.90"));

        answer(head + be32(0) + field("0.1", 6) + be32(99) + be32(64));
        TSMSFeeInfoResponse fee;
        f.api.GetSMSFeeInfo(f.account(), f.password(), fee);
        QCOMPARE(fee.FeeText, QStringLiteral("0.1"));
        QCOMPARE(fee.Reserved, 99);
        QCOMPARE(fee.MobilePageChars, 64);

        answer(head + be32(0) + field(QByteArray::fromHex("c4abd4c6") + " 010-1", 120));
        TTagentInfoResponse agent;
        f.api.GetTagentInfo(f.account(), f.password(), agent);
        QCOMPARE(agent.AgentInfo, QStringLiteral("墨云 010-1"));

        answer(head + be32(0) + be32(350) + be32(60));
        TLongSmsInfoResponse longSms;
        f.api.getLONGSMSINFO(f.account(), f.password(), longSms);
        QCOMPARE(longSms.LongSmsMaxChars, 350);
        QCOMPARE(longSms.LongSmsFeeChars, 60);

        answer(head + be32(0) + QByteArray(1, '\3') + field("http://u/UpdateConfig.ini", 160));
        TClientNewVersInfoResponse version;
        f.api.GetClientNewVersInfo(f.account(), f.password(), QStringLiteral("1.0.0.0"), version);
        QCOMPARE(int(version.VersionState), 3);
        QCOMPARE(version.UpdateUrl, QStringLiteral("http://u/UpdateConfig.ini"));

        answer(head + be32(quint32(-105)));
        TSendSmsResponse sent;
        f.api.SendSms(f.account(), f.password(), QStringLiteral("1"), 1, QStringLiteral("x"), 2, sent);
        QCOMPARE(sent.Result, -105); // signed
    }

    void accountStateAndRefusals()
    {
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.state = 3;
        f.sim.addAccount(account);
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        QCOMPARE(login.Result, 0);
        QCOMPARE(int(login.AccountState), 3);
        TQueryBalanceResponse balance;
        f.api.QueryBalance(f.account(), f.password(), balance);
        QCOMPARE(balance.Result, 110);
        QCOMPARE(balance.BalanceText, QString()); // refused: returns normally, nothing behind Result
        f.api.QueryBalance(f.account(), QStringLiteral("wrong"), balance);
        QCOMPARE(balance.Result, 102);
    }

    void submitRequestLayout_data()
    {
        QTest::addColumn<int>("operation"); // SubmitPage::Operation
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QByteArray>("contentBytes"); // the whole field
        QTest::addColumn<int>("fixedSize");

        const QStringList one{QStringLiteral("13800138000")};
        const QStringList three{QStringLiteral("13800138000"), QStringLiteral("13912345678"),
                                QStringLiteral("02088886666")};
        const QString chinese70(70, QChar(0x77ED));
        const QString chinese500(500, QChar(0x4FE1));
        QTest::newRow("one number, no comma") << int(SubmitPage::Operation::SendSms) << QStringLiteral("hello") << one
                                              << QString() << field("hello", 140) << 214;
        QTest::newRow("three numbers") << int(SubmitPage::Operation::SendSms) << QStringLiteral("hi") << three
                                       << QString() << field("hi", 140) << 214;
        QTest::newRow("70 double-byte characters fill 140 bytes")
            << int(SubmitPage::Operation::SendSms) << chinese70 << one << QString()
            << QByteArray::fromHex("b6cc").repeated(70) << 214;
        QTest::newRow("a character that would cross the end is left out")
            << int(SubmitPage::Operation::SendSms) << QStringLiteral("a") + chinese70 << one << QString()
            << QByteArray("a") + QByteArray::fromHex("b6cc").repeated(69) + QByteArray(1, '\0') << 214;
        QTest::newRow("scheduled") << int(SubmitPage::Operation::SendTimeSms) << QStringLiteral("later") << three
                                   << QStringLiteral("20250304080000") << field("later", 140) << 228;
        QTest::newRow("long") << int(SubmitPage::Operation::SendLongSms) << QStringLiteral("long text") << three
                              << QString() << field("long text", 1000) << 1074;
        QTest::newRow("scheduled long, 500 double-byte characters fill 1000 bytes")
            << int(SubmitPage::Operation::SendTimeLongSms) << chinese500 << one << QStringLiteral("20251231235959")
            << QByteArray::fromHex("d0c5").repeated(500) << 1088;
    }

    void submitRequestLayout()
    {
        QFETCH(int, operation);
        QFETCH(QString, content);
        QFETCH(QStringList, numbers);
        QFETCH(QString, schedule);
        QFETCH(QByteArray, contentBytes);
        QFETCH(int, fixedSize);
        GatewayFixture f;
        const bool isLong = operation == int(SubmitPage::Operation::SendLongSms) ||
                            operation == int(SubmitPage::Operation::SendTimeLongSms);
        QCOMPARE(int(SubmitPage::PickOperation(isLong, !schedule.isEmpty())), operation);
        TSendSmsResponse response;
        SubmitPage::Submit(f.api, f.account(), f.password(), numbers, content, isLong, schedule, response);
        QCOMPARE(response.Result, 0);

        const QByteArray list = numbers.join(QLatin1Char(',')).toLatin1();
        const QByteArray raw = f.lastRaw();
        QCOMPARE(raw.size(), fixedSize + list.size());
        QCOMPARE(hex(raw.left(4)), hex(be32(quint32(fixedSize + list.size()))));
        QCOMPARE(int(raw.at(69)), 2); // SendFlag
        QCOMPARE(hex(raw.mid(70, contentBytes.size())), hex(contentBytes));
        const int countOffset = fixedSize - 4;
        if (!schedule.isEmpty()) // 14 digits, no terminator, right behind the content
            QCOMPARE(raw.mid(70 + contentBytes.size(), 14), schedule.toLatin1());
        QCOMPARE(70 + contentBytes.size() + (schedule.isEmpty() ? 0 : 14), countOffset);
        QCOMPARE(hex(raw.mid(countOffset, 4)), hex(be32(quint32(numbers.size()))));
        QCOMPARE(raw.mid(fixedSize), list);
        QCOMPARE(f.sim.submissions().size(), 1);
        QCOMPARE(f.sim.submissions().constFirst().numbers, numbers);
    }

    void numberListLimit()
    {
        GatewayFixture f;
        f.sim.setBalancePoints(f.account(), 100000000);
        // 1083 numbers of 11 digits and 1082 commas: 12 995 bytes, plus ",123".
        QStringList numbers;
        for (int i = 0; i < 1083; ++i)
            numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        QString list = numbers.join(QLatin1Char(',')) + QStringLiteral(",123");
        QCOMPARE(list.size(), 12999);
        TSendSmsResponse response;
        f.api.SendSms(f.account(), f.password(), list, 1084, QStringLiteral("x"), 2, response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(f.lastRaw().size(), 214 + 12999);

        // One byte more can no longer be sent whole: refused before connecting.
        f.sim.clearJournal();
        response.Result = 0;
        try {
            f.api.SendSms(f.account(), f.password(), list + QLatin1Char('5'), 1084, QStringLiteral("x"), 2, response);
            QFAIL("an over-long list was sent");
        } catch (const EBCS_Error &e) {
            QCOMPARE(e.Message(), QStringLiteral("SendSms error"));
        }
        QCOMPARE(response.Result, 1);
        QCOMPARE(f.sim.journalSize(), 0);
    }

    void joinNumbersQuotesOddEntries()
    {
        QCOMPARE(SubmitPage::JoinNumbers({QStringLiteral("1"), QStringLiteral("2")}), QStringLiteral("1,2"));
        QCOMPARE(SubmitPage::JoinNumbers({QStringLiteral("1 2"), QStringLiteral("a\"b"), QStringLiteral("c,d")}),
                 QStringLiteral("\"1 2\",\"a\"\"b\",\"c,d\""));
        QCOMPARE(SubmitPage::JoinNumbers({QStringLiteral("x\ty")}), QStringLiteral("\"x\ty\""));
        QCOMPARE(SubmitPage::ScheduleTimeText(QDate(2025, 3, 4), QStringLiteral("08:05:00")),
                 QStringLiteral("20250304080500"));
    }

    void receiveSmsDeliversTheInbox()
    {
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.inboxBatch = 2;
        account.inbox = {{QStringLiteral("第一条"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")},
                         {QString(70, QChar(0x77ED)), QStringLiteral("20250301093001"), QString(21, QLatin1Char('1'))},
                         {QStringLiteral("third"), QStringLiteral("x"), QStringLiteral("13912345678")}};
        f.sim.addAccount(account);
        QStringList contents{QStringLiteral("stale")}, times, senders;
        QVERIFY(!f.api.ReceiveSms(f.account(), f.password(), contents, times, senders));
        QCOMPARE(contents, QStringList({QStringLiteral("第一条"), QString(70, QChar(0x77ED))}));
        QCOMPARE(times, QStringList({QStringLiteral("20250301093000"), QStringLiteral("20250301093001")}));
        QCOMPARE(senders, QStringList({QStringLiteral("13800138000"), QString(21, QLatin1Char('1'))}));
        QVERIFY(!f.api.ReceiveSms(f.account(), f.password(), contents, times, senders));
        QCOMPARE(contents, QStringList{QStringLiteral("third")});
        QVERIFY(f.api.ReceiveSms(f.account(), f.password(), contents, times, senders));
        QVERIFY(contents.isEmpty() && times.isEmpty() && senders.isEmpty());
    }

    void receiveSmsHeads_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("fails");
        QByteArray record = field("hello", 140) + field("20250301", 14) + field("13800138000", 21);
        const QByteArray head = be32(0) + be32(16) + be32(0);
        QTest::newRow("0 messages, ask again") << head + be32(0) + QByteArray(1, '\1') << false << 0 << false;
        QTest::newRow("negative count is 0") << head + be32(quint32(-5)) + QByteArray(1, '\0') << true << 0 << false;
        QTest::newRow("two records") << head + be32(2) + QByteArray(1, '\7') + record + record << false << 2 << false;
        QTest::newRow("fewer records than told") << head + be32(3) + QByteArray(1, '\1') + record << false << 1 << true;
        QTest::newRow("a huge count is not allocated")
            << head + be32(0x7FFFFFFF) + QByteArray(1, '\1') + record << false << 1 << true;
        QTest::newRow("short head") << head + be32(1) << false << 0 << true;
    }

    void receiveSmsHeads()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ends);
        QFETCH(int, messages);
        QFETCH(bool, fails);
        GatewayFixture f;
        SimFaults faults;
        faults.rawAnswer = answer;
        f.sim.setFaults(faults);
        QStringList contents, times, senders;
        bool result = false;
        QString failure;
        try {
            result = f.api.ReceiveSms(f.account(), f.password(), contents, times, senders);
        } catch (const EBCS_Error &e) {
            failure = e.Message();
        }
        QCOMPARE(failure, fails ? QStringLiteral("ReceiveSms error") : QString());
        if (!fails)
            QCOMPARE(result, ends);
        QCOMPARE(contents.size(), messages);
        QCOMPARE(times.size(), messages);
        QCOMPARE(senders.size(), messages);
        if (messages > 0) {
            QCOMPARE(contents.constFirst(), QStringLiteral("hello"));
            QCOMPARE(senders.constFirst(), QStringLiteral("13800138000"));
        }
    }

    void hostileReceiveIsBounded_data()
    {
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("maxRecords");
        QTest::addColumn<int>("pieceDelayMs");
        QTest::addColumn<int>("read");
        const int defaultMax = TBCS_API().MaxReceiveRecords;
        // A head of 2^31-1 records followed by more records than the bound:
        // the client reads its bound's worth and gives up.
        QTest::newRow("2^31 claimed, streamed") << 0x7FFFFFFF << defaultMax + 50 << defaultMax << 0 << defaultMax;
        QTest::newRow("more than a lowered bound") << 500 << 500 << 40 << 0 << 40;
        // Records dripped well inside the per-record bound: the bound of the
        // whole answer ends the wait (read: -1, some but not all).
        QTest::newRow("dripping records") << 1000 << 1000 << defaultMax << 25 << -1;
    }

    void hostileReceiveIsBounded()
    {
        QFETCH(int, claimed);
        QFETCH(int, sent);
        QFETCH(int, maxRecords);
        QFETCH(int, pieceDelayMs);
        QFETCH(int, read);
        GatewayFixture f;
        f.api.MaxReceiveRecords = maxRecords;
        f.api.ReadTimeoutMs = 2000;
        f.api.ReceiveTimeoutMs = 800;
        QByteArray answer = be32(0) + be32(16) + be32(0) + be32(quint32(claimed)) + QByteArray(1, '\1');
        const QByteArray record = field("hello", 140) + field("20250301", 14) + field("13800138000", 21);
        for (int i = 0; i < sent; ++i)
            answer += record;
        SimFaults faults;
        faults.rawAnswer = answer;
        if (pieceDelayMs > 0) {
            faults.pieceSize = BcsLayout::MessageRecordSize;
            faults.pieceDelayMs = pieceDelayMs;
        }
        f.sim.setFaults(faults);
        QElapsedTimer timer;
        timer.start();
        int handedOn = 0;
        QString failure;
        try {
            f.api.ReceiveSms(f.account(), f.password(), [&](const TReceivedSms &message, const TReceiveSmsHead &head) {
                QCOMPARE(message.MobilePhone, QStringLiteral("13800138000"));
                QCOMPARE(head.EndFlag, 1);
                ++handedOn;
            });
        } catch (const EBCS_Error &e) {
            failure = e.Message();
        }
        QCOMPARE(failure, QStringLiteral("ReceiveSms error"));
        if (read >= 0)
            QCOMPARE(handedOn, read);
        else
            QVERIFY2(handedOn > 0 && handedOn < sent, qPrintable(QString::number(handedOn)));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    void closeWithoutAnswerFails_data() { addOperationRows(); }

    void closeWithoutAnswerFails()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failureText);
        GatewayFixture f;
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        f.sim.setFaults(faults);
        const Outcome outcome = runOperation(f, operation);
        QCOMPARE(outcome.failure, failureText);
        if (operation != QLatin1String("ReceiveSms"))
            QCOMPARE(outcome.result, 1);
        QCOMPARE(f.sim.journalSize(), 1); // the request did arrive
    }

    void refusedConnectionFails_data() { addOperationRows(); }

    void refusedConnectionFails()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failureText);
        GatewayFixture f;
        SimFaults faults;
        faults.refuseConnections = true;
        f.sim.setFaults(faults);
        const Outcome outcome = runOperation(f, operation);
        QCOMPARE(outcome.failure, failureText);
        if (operation != QLatin1String("ReceiveSms"))
            QCOMPARE(outcome.result, 1);
        QCOMPARE(f.sim.journalSize(), 0);

        f.sim.setFaults(SimFaults{}); // listening again on the same port
        QCOMPARE(runOperation(f, operation).failure, QString());
    }

    void unknownLinkTypeFails_data() { addOperationRows(); }

    void unknownLinkTypeFails()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failureText);
        GatewayFixture f;
        f.api.LinkType = 2;
        QCOMPARE(runOperation(f, operation).failure, failureText);
        QCOMPARE(f.sim.journalSize(), 0);
    }

    void failureLeavesOnlyTheFailureCode()
    {
        GatewayFixture f;
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        f.sim.setFaults(faults);
        TSMSFeeInfoResponse fee;
        fee.FeeText = QStringLiteral("old");
        fee.MobilePageChars = 70;
        QVERIFY_THROWS_EXCEPTION(EBCS_Error, f.api.GetSMSFeeInfo(f.account(), f.password(), fee));
        QCOMPARE(fee.Result, 1);
        QCOMPARE(fee.FeeText, QString());
        QCOMPARE(fee.MobilePageChars, 0);
    }

    void answerInPieces_data()
    {
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("seven bytes") << 7;
        QTest::newRow("a record and a bit") << 180;
    }

    void answerInPieces()
    {
        QFETCH(int, pieceSize);
        GatewayFixture f;
        SimFaults faults;
        faults.pieceSize = pieceSize;
        faults.pieceDelayMs = 1;
        f.sim.setFaults(faults);
        TTagentInfoResponse agent;
        f.api.GetTagentInfo(f.account(), f.password(), agent);
        QCOMPARE(agent.Result, 0);
        QCOMPARE(agent.AgentInfo, QStringLiteral("测试服务商 电话：010-12345678"));

        f.sim.addInboxMessage(f.account(), {QStringLiteral("甲"), QStringLiteral("20250301"), QStringLiteral("1")});
        f.sim.addInboxMessage(f.account(), {QStringLiteral("乙"), QStringLiteral("20250302"), QStringLiteral("2")});
        QStringList contents, times, senders;
        QVERIFY(!f.api.ReceiveSms(f.account(), f.password(), contents, times, senders));
        QCOMPARE(contents, QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QCOMPARE(senders, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    }

    void silentGatewayIsGivenUp()
    {
        GatewayFixture f;
        f.api.ReadTimeoutMs = 300;
        SimFaults faults;
        faults.silent = true;
        f.sim.setFaults(faults);
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = runOperation(f, QStringLiteral("Login"));
        QCOMPARE(outcome.failure, QStringLiteral("Login error"));
        QCOMPARE(outcome.result, 1);
        QVERIFY2(timer.elapsed() >= 250, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    void slowAnswerWithinTheBound()
    {
        GatewayFixture f;
        SimFaults faults;
        faults.answerDelayMs = 200;
        f.sim.setFaults(faults);
        QCOMPARE(runOperation(f, QStringLiteral("QueryBalance")).result, 0);
        f.api.ReadTimeoutMs = 50;
        QCOMPARE(runOperation(f, QStringLiteral("QueryBalance")).failure, QStringLiteral("查询余额失败！"));
    }

    void silentListenerIsGivenUpWhileConnecting()
    {
        // A listener that never accepts still completes the TCP handshake;
        // the read bound ends the wait.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        listener.pauseAccepting();
        FixedClock clock{QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7))};
        TBCS_API api(nullptr, &clock);
        api.Host = QStringLiteral("127.0.0.1");
        api.Port = listener.serverPort();
        api.ReadTimeoutMs = 200;
        TLoginResponse response;
        QVERIFY_THROWS_EXCEPTION(EBCS_Error, api.Login(QStringLiteral("a"), QStringLiteral("b"), response));
        QCOMPARE(response.Result, 1);
    }

    void forcedResultIsNoFailure()
    {
        GatewayFixture f;
        SimFaults faults;
        faults.forceResult = 104;
        f.sim.setFaults(faults);
        const Outcome outcome = runOperation(f, QStringLiteral("SendSms"));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.result, 104);
        QVERIFY(f.sim.submissions().isEmpty());
    }

    void garbageOfTheRightLengthIsRead()
    {
        GatewayFixture f;
        SimFaults faults;
        faults.garbage = true;
        f.sim.setFaults(faults);
        for (int i = 0; i < 20; ++i) {
            TClientNewVersInfoResponse response;
            f.api.GetClientNewVersInfo(f.account(), f.password(), QStringLiteral("1.0"), response);
            QVERIFY(response.UpdateUrl.size() <= 160);
        }
    }

    void oneClientFromAWorkerThread()
    {
        GatewayFixture f;
        int result = -1;
        QThread *worker = QThread::create([&] {
            TLoginResponse response;
            f.api.Login(f.account(), f.password(), response);
            result = response.Result;
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(result, 0);
        QCOMPARE(runOperation(f, QStringLiteral("Login")).result, 0); // and back on this thread
    }

    void operationsFromTwoThreadsTakeTurns()
    {
        // A fetch on a worker thread while the window thread, still handling
        // its events, asks for the balance: the one client must not let the
        // second exchange tear down the connection of the first.
        GatewayFixture f;
        SimAccount slow = *f.sim.account(f.account());
        slow.faults.answerDelayMs = 400;
        slow.inbox = {{QStringLiteral("慢"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")}};
        f.sim.addAccount(slow);
        SimAccount quick;
        quick.name = QStringLiteral("bob");
        quick.password = QStringLiteral("pw");
        f.sim.addAccount(quick);

        QStringList contents, times, senders;
        QString workerFailure;
        bool ended = true;
        QThread *worker = QThread::create([&] {
            try {
                ended = f.api.ReceiveSms(f.account(), f.password(), contents, times, senders);
            } catch (const EBCS_Error &e) {
                workerFailure = e.Message();
            }
        });
        worker->start();
        QVERIFY(f.sim.waitForJournal(1, 5000)); // the fetch is waiting for its answer

        TQueryBalanceResponse balance;
        QString failure;
        try {
            f.api.QueryBalance(QStringLiteral("bob"), QStringLiteral("pw"), balance);
        } catch (const EBCS_Error &e) {
            failure = e.Message();
        }
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(workerFailure, QString());
        QVERIFY(!ended);
        QCOMPARE(contents, QStringList{QStringLiteral("慢")});
        QCOMPARE(failure, QString());
        QCOMPARE(balance.Result, 0);
        QCOMPARE(balance.BalanceText, QStringLiteral("1000.00"));
        const auto journal = f.sim.journal();
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.at(1).command, QStringLiteral("QueryBalance"));
    }

    // An exchange on an ExchangeThread waiting for a gateway that never
    // answers ends as soon as it is cancelled, as a failed exchange: its
    // error reaches the thread that waits, and the client works on.
    void cancelledExchangeEndsAtOnce()
    {
        GatewayFixture f;
        f.api.ReadTimeoutMs = 120000; // a cancel that did not work would wait this long
        SimFaults silent;
        silent.silent = true;
        f.sim.setFaults(silent);
        ExchangeThread exchange;
        TLoginResponse response;
        response.Result = 0;
        exchange.start([&] { f.api.Login(f.account(), f.password(), response); });
        QVERIFY(f.sim.waitForJournal(1, 10000)); // the request is there; the answer never comes
        QVERIFY(exchange.busy());
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        exchange.cancel();
        QString failure;
        try {
            exchange.wait();
        } catch (const EBCS_Error &e) {
            failure = e.Message();
        }
        QVERIFY2(sinceCancel.elapsed() < 30000, qPrintable(QString::number(sinceCancel.elapsed())));
        QCOMPARE(failure, QStringLiteral("Login error"));
        QCOMPARE(response.Result, 1);

        // The next exchange of the same thread is not cancelled.
        f.sim.setFaults({});
        exchange.run([&] { f.api.Login(f.account(), f.password(), response); });
        QCOMPARE(response.Result, 0);
    }
};

QTEST_GUILESS_MAIN(TestBcsApi)
#include "TestBcsApi.moc"
