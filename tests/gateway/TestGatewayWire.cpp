// The pure parts of the gateway client: balance points, result messages and
// the response decoders.

#include "gateway/BalancePoints.h"
#include "gateway/GatewayWire.h"
#include "gateway/ResultCodes.h"

#include <QTest>

class TestGatewayWire : public QObject
{
    Q_OBJECT

private slots:
    void balancePoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<qint64>("points");
        QTest::newRow("whole") << QStringLiteral("1500") << true << qint64(150000);
        QTest::newRow("one decimal") << QStringLiteral("0.5") << true << qint64(50);
        QTest::newRow("0.29 is 29, not 28") << QStringLiteral("0.29") << true << qint64(29);
        QTest::newRow("two decimals") << QStringLiteral("1500.25") << true << qint64(150025);
        QTest::newRow("1.15") << QStringLiteral("1.15") << true << qint64(115);
        QTest::newRow("zero") << QStringLiteral("0") << true << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-3.07") << true << qint64(-307);
        QTest::newRow("padded") << QStringLiteral(" 12.5 ") << true << qint64(1250);
        QTest::newRow("three decimals") << QStringLiteral("12.345") << false << qint64(0);
        QTest::newRow("not a number") << QStringLiteral("abc") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("beyond 32 bits") << QStringLiteral("21474836.48") << true << qint64(2147483648);
        QTest::newRow("ten billion") << QStringLiteral("10000000000.01") << true << qint64(1000000000001);
        QTest::newRow("beyond exact digits") << QStringLiteral("99999999999999") << false << qint64(0);
        QTest::newRow("infinite") << QStringLiteral("inf") << false << qint64(0);
        QTest::newRow("comma decimal") << QStringLiteral("1,5") << false << qint64(0);
    }

    void balancePoints()
    {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(qint64, points);
        const auto result = BalancePointsFromText(text);
        QCOMPARE(result.has_value(), converts);
        if (converts)
            QCOMPARE(*result, points);
    }

    void resultMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("0") << 0 << QStringLiteral("成功") << int(ResultMessageKind::Information);
        QTest::newRow("1") << 1 << QStringLiteral("通讯失败") << int(ResultMessageKind::Warning);
        QTest::newRow("100") << 100 << QStringLiteral("系统异常") << int(ResultMessageKind::Warning);
        QTest::newRow("101") << 101 << QStringLiteral("消息结构错 参数错误") << int(ResultMessageKind::Warning);
        QTest::newRow("102") << 102 << QStringLiteral("用户名或密码错误") << int(ResultMessageKind::Warning);
        QTest::newRow("103") << 103 << QStringLiteral("提交短信余额不足") << int(ResultMessageKind::Warning);
        QTest::newRow("104") << 104 << QStringLiteral("提交短信帐户计费失败") << int(ResultMessageKind::Warning);
        QTest::newRow("105") << 105 << QStringLiteral("提交短信号码数目和解析数目不一致")
                             << int(ResultMessageKind::Warning);
        QTest::newRow("110") << 110 << QStringLiteral("帐户状态异常") << int(ResultMessageKind::Warning);
        QTest::newRow("200") << 200 << QStringLiteral("网络通信异常") << int(ResultMessageKind::Warning);
    }

    void resultMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, kind);
        const auto message = ResultMessageFor(code);
        QVERIFY(message.has_value());
        QCOMPARE(message->text, text);
        QCOMPARE(int(message->kind), kind);
        QCOMPARE(int(ResultMessageKind::Warning), 0); // the shared message box's kind numbers
        QCOMPARE(int(ResultMessageKind::Information), 2);
    }

    void otherCodesShowNothing_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {-1, 2, 99, 106, 111, 201, 0x7FFFFFFF})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }

    void otherCodesShowNothing()
    {
        QFETCH(int, code);
        QVERIFY(!ResultMessageFor(code).has_value());
    }

    void decodersTakeExactlyTheirSize()
    {
        TLoginResponse login;
        login.Result = 9;
        QVERIFY(!GatewayWire::decodeLogin(QByteArray(17, '\0'), login));
        QVERIFY(!GatewayWire::decodeLogin(QByteArray(19, '\0'), login));
        QCOMPARE(login.Result, 9);
        QByteArray bytes(18, '\0');
        bytes[12] = char(0xFF);
        bytes[13] = char(0xFF);
        bytes[14] = char(0xFF);
        bytes[15] = char(0x9C); // -100 big-endian
        bytes[16] = 4;
        QVERIFY(GatewayWire::decodeLogin(bytes, login));
        QCOMPARE(login.Result, -100);
        QCOMPARE(int(login.AccountState), 4);
    }

    void textFieldsEndAtTheFirstZero()
    {
        QByteArray record(30, 'z');
        record.replace(16, 6, QByteArray("0.1\0xy", 6));
        TSMSFeeInfoResponse fee;
        QVERIFY(GatewayWire::decodeSMSFeeInfo(record, fee));
        QCOMPARE(fee.FeeText, QStringLiteral("0.1"));
        record.replace(16, 6, QByteArray("123456"));
        QVERIFY(GatewayWire::decodeSMSFeeInfo(record, fee));
        QCOMPARE(fee.FeeText, QStringLiteral("123456")); // a full field has no terminator
    }

    void putTextNeverSplitsACharacter()
    {
        QByteArray record(8, '\0');
        GatewayWire::putText(record, 2, 5, QStringLiteral("短信息")); // 6 bytes into 5
        QCOMPARE(record.toHex(), QByteArray("0000b6ccd0c50000"));
    }
};

QTEST_GUILESS_MAIN(TestGatewayWire)
#include "TestGatewayWire.moc"
