// moyun-cli send, boxes, resend and receive --store against the simulator,
// and a send killed half-way: afterwards every batch and page is in exactly
// one box, and what was not answered is resent from the outbox.

#include "SendingFixture.h"

#include "app/AppDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <csignal>

class TestSendCli : public QObject
{
    Q_OBJECT

    SendingFixture f;

    QProcess *start(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOYUN_PASSWORD"), f.password);
        process->setProcessEnvironment(environment);
        process->start(BuiltProgram(QStringLiteral("moyun-cli")),
                       QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("--gateway"),
                                   QStringLiteral("127.0.0.1:%1").arg(f.sim.port()), QStringLiteral("--account"),
                                   f.account} +
                           arguments);
        return process;
    }
    int run(const QStringList &arguments, QString *out = nullptr, QString *err = nullptr)
    {
        QProcess *process = start(arguments);
        if (!process->waitForFinished(60000))
            return -1;
        if (out)
            *out = QString::fromUtf8(process->readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(process->readAllStandardError());
        const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
        process->deleteLater();
        return code;
    }
    QString numberFile(int count)
    {
        const QString path = f.home.file(QStringLiteral("numbers.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(MobileNumbers(count).join(QLatin1Char('\n')).toLatin1());
        return path;
    }
    int accepted() { return int(f.sim.submissions(f.account).size()) - m_acceptedBefore; }
    int m_acceptedBefore = 0;

    // Files a row with a sign and count recipients in a box.
    void fileRow(Box box, int count, const QString &sign, const QString &sendTime)
    {
        f.db.execute(QStringLiteral("INSERT INTO ") + boxInfo(box).table +
                         QStringLiteral("(ArticleCount,SmsContent,SendTime,ViceTableSign) VALUES(?,?,?,?)"),
                     count, QStringLiteral("补发"), sendTime, sign);
        Transaction transaction(f.db);
        Statement insert =
            f.db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
        for (const QString &number : MobileNumbers(count)) {
            insert.bind(1, sign).bind(2, number);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init()
    {
        f.reset();
        m_acceptedBefore = int(f.sim.submissions(f.account).size());
    }

    void sendPrintsTheSummary()
    {
        QString out, err;
        const int code = run({QStringLiteral("send"), QStringLiteral("--to"),
                              QStringLiteral("13800138000, 13900139000,not-a-number,13800138000,03712345678"),
                              QStringLiteral("--text"), QString(75, QLatin1Char('t')), QStringLiteral("--page-pattern"),
                              QStringLiteral("(N)")},
                             &out, &err);
        QCOMPARE(code, 0);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 3 条，成功 6 条，失败 0 条。扣费6条。"));
        QVERIFY(err.contains(QLatin1String("1 entries")));
        // The account queries ran before the send.
        QStringList commands;
        for (const SimJournalEntry &entry : f.sim.journal())
            commands.append(entry.command);
        QCOMPARE(commands.mid(0, 5),
                 QStringList({QStringLiteral("Login"), QStringLiteral("QueryBalance"), QStringLiteral("GetTagentInfo"),
                              QStringLiteral("GetSMSFeeInfo"), QStringLiteral("getLONGSMSINFO")}));
        QCOMPARE(f.rows(Box::Sent), 4); // two pages for the mobile list, two for the PHS number

        QString boxes;
        QCOMPARE(run({QStringLiteral("boxes")}, &boxes), 0);
        QVERIFY2(boxes.contains(QStringLiteral("MYN_SentBox\t已发送\t4\n")), qPrintable(boxes));
        QVERIFY(boxes.contains(QStringLiteral("MYN_OutBox\t发信箱\t0\n")));
    }

    void sendStopsOnAFailedCheck()
    {
        QFile words(f.home.file(QStringLiteral("blackdict.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write(QStringLiteral("发票\n").toUtf8());
        words.close();
        QString err;
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("代开发票")},
                     nullptr, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("内容有非法字符【发票】")));
        QCOMPARE(accepted(), 0);
        QFile::remove(f.home.file(QStringLiteral("blackdict.txt")));
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--at"),
                      QStringLiteral("2001-01-01 00:00:00")},
                     nullptr, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("定时短信发送时间不得小于当前时间")));
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--at"), QStringLiteral("soon")}),
                 64);
    }

    void resendFromTheFailedBox()
    {
        fileRow(Box::Failed, 1000, QStringLiteral("{A}"), QStringLiteral("2024-06-02 10:00:00")); // newest first
        fileRow(Box::Failed, 500, QStringLiteral("{B}"), QStringLiteral("2024-06-01 10:00:00"));
        QString out;
        f.sim.setBalancePoints(f.account, 10000); // covers the first row only
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out), 2);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 1500 条，成功 1000 条，失败 500 条。扣费1000条。"));
        QCOMPARE(f.rows(Box::Failed), 1); // refused: it stays
        QCOMPARE(f.rows(Box::Sent), 1);

        f.sim.setBalancePoints(f.account, 1000000);
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 500 条，成功 500 条，失败 0 条。扣费500条。"));
        QCOMPARE(f.rows(Box::Failed), 0);
        QCOMPARE(f.rows(Box::Sent), 2);
        QCOMPARE(f.recipients(), 1500);
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("sent")}), 64);
    }

    void receiveStoresIntoTheInbox()
    {
        for (int i = 0; i < 3; ++i)
            f.sim.addInboxMessage(
                f.account, {QStringLiteral("好的"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")});
        QString out;
        QCOMPARE(run({QStringLiteral("receive"), QStringLiteral("--store")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("共接收短信3条！"));
        QCOMPARE(f.rows(Box::In), 3);
    }

    void killedSendLeavesEveryPageInExactlyOneBox()
    {
        SimFaults slow;
        slow.answerDelayMs = 60;
        f.sim.setAccountFaults(f.account, slow);
        QProcess *process = start({QStringLiteral("send"), QStringLiteral("--to-file"), numberFile(40000),
                                   QStringLiteral("--text"), QString(71, QLatin1Char('k'))}); // 80 requests
        QVERIFY(process->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 15, 30000);
        ::kill(pid_t(process->processId()), SIGKILL);
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);

        // Every filed batch and page is one row in exactly one box, with
        // exactly its numbers recorded under its sign.
        QStringList signs;
        for (const Box box : {Box::Out, Box::Sent, Box::Failed})
            signs += f.column(box, QStringLiteral("ViceTableSign"));
        const QSet<QString> distinct(signs.begin(), signs.end());
        QCOMPARE(distinct.size(), signs.size());
        QCOMPARE(qint64(distinct.size()),
                 f.db.queryValue(QStringLiteral("select count(distinct ViceTableSign) from MYN_ViceTableRecord"))
                     .toLongLong());
        for (const Box box : {Box::Out, Box::Sent, Box::Failed}) {
            Statement rows =
                f.db.prepare(QStringLiteral("select ArticleCount, ViceTableSign from ") + boxInfo(box).table);
            while (rows.step())
                QCOMPARE(f.recipients(rows.text(1)), rows.integer(0));
        }
        QCOMPARE(f.rows(Box::Failed), 0);
        // What the gateway accepted is in the sent box; at most the page in
        // flight (or answered a moment before the kill) is still in the outbox.
        const int sent = int(f.rows(Box::Sent));
        const int out = int(f.rows(Box::Out));
        QVERIFY2(out <= 1, qPrintable(QString::number(out)));
        QVERIFY(sent <= accepted());
        QVERIFY(sent + out >= accepted());
        QVERIFY(sent >= 14);

        // The outbox is resent.
        f.sim.setAccountFaults(f.account, {});
        QString text;
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("outbox")}, &text), 0);
        QCOMPARE(f.rows(Box::Out), 0);
    }
};

QTEST_GUILESS_MAIN(TestSendCli)
#include "TestSendCli.moc"
