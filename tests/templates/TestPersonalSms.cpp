// Personalised messages: the insert menu, the expansion of placeholders, and
// the send of the copies through the outbox to the gateway simulator over
// TCP (moyun-cli send-personal included).

#include "sending/SendingFixture.h"

#include "sending/OptOut.h"
#include "sending/PageStates.h"
#include "sending/PendingWrites.h"
#include "sending/RecipientList.h"
#include "sending/SmsSender.h"
#include "templates/PersonalSms.h"

#include "contacts/DisplayViews.h"

#include <QProcess>

namespace {

const QString kMobileA = QStringLiteral("13900000001");
const QString kMobileB = QStringLiteral("13900000002");
const QString kMobileC = QStringLiteral("13900000003");
const QString kPhs = QStringLiteral("03712345678");

QString u(const char *text)
{
    return QString::fromUtf8(text);
}
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

class TestPersonalSms : public QObject
{
    Q_OBJECT

    SendingFixture f;

    AccountLimits limits() const
    {
        AccountLimits l;
        l.balancePoints = 100000000;
        l.mobilePageChars = 70;
        l.longSmsMaxChars = 100;
        l.longSmsFeeChars = 67;
        return l;
    }
    SmsSender::GoOnline online()
    {
        return [this](SendAccount &account) {
            account.name = f.account;
            account.password = f.password;
            account.limits = limits();
            return true;
        };
    }
    qint64 addContact(const QString &name, const QString &mobile, const QString &remark = QString())
    {
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo(ClientName,MobilePhone,Remark) VALUES(?,?,?)"),
                     name.isNull() ? QVariant() : QVariant(name), mobile,
                     remark.isNull() ? QVariant() : QVariant(remark));
        return f.db.queryValue(QStringLiteral("select max(ID) from MYN_ClientInfo")).toLongLong();
    }
    FieldMenus menus() { return LoadFieldMenus(f.db, kDefaultViewName); }
    static RecipientList list(const QStringList &numbers)
    {
        RecipientList l;
        l.assign(numbers, true);
        return l;
    }
    PersonalResult send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                        const ForbiddenWords &words = {}, SmsSender *with = nullptr)
    {
        SmsSender own(f.db, f.api);
        SmsSender &sender = with ? *with : own;
        return SendPersonal(sender, f.db, menus(), mobiles, phones, options, limits(), words, online());
    }
    static MessageOptions text(const QString &t)
    {
        MessageOptions options;
        options.text = t;
        return options;
    }
    QStringList submittedContents()
    {
        QStringList contents;
        for (const SimJournalEntry &entry : f.submits())
            contents.append(entry.fields.value(QStringLiteral("content")).toString());
        return contents;
    }
    int cli(const QStringList &arguments, QString *out, QString *err = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOYUN_PASSWORD"), f.password);
        process.setProcessEnvironment(environment);
        process.start(BuiltProgram(QStringLiteral("moyun-cli")),
                      QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("--gateway"),
                                  QStringLiteral("127.0.0.1:%1").arg(f.sim.port()), QStringLiteral("--account"),
                                  f.account, QStringLiteral("send-personal")} +
                          arguments);
        if (!process.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        // The default view also shows a custom text, number and date field
        // and a yes/no field (never offered).
        f.db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display=1 WHERE ViewName='默认显示列表' AND FieldID IN "
                                 "(SELECT ID FROM MYN_CustomFields WHERE AFieldName IN "
                                 "('CustomFieldStr0','CustomFieldInt0','CustomFieldDT0','CustomFieldBL0'))"));
    }
    void init()
    {
        f.reset();
        f.db.exec(QStringLiteral("DELETE FROM MYN_ClientInfo"));
    }

    void menusSplitBasicAndCustomInViewOrder()
    {
        const FieldMenus m = menus();
        QStringList basic, custom;
        for (const FieldMenuItem &item : m.basic)
            basic.append(item.caption);
        for (const FieldMenuItem &item : m.custom)
            custom.append(item.caption);
        QCOMPARE(basic.mid(0, 3), strings({"客户姓名", "性别", "手机号码"}));
        QVERIFY(basic.contains(QStringLiteral("备注")));
        QVERIFY(!basic.contains(QStringLiteral("身份证号")));                     // hidden in the view
        QCOMPARE(custom, strings({"自定义文本1", "自定义数字1", "自定义日期1"})); // no yes/no field
        QCOMPARE(m.basic.constFirst().column, QStringLiteral("ClientName"));
    }

    void expandsEveryKindExactly_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << u("您好<%客户姓名%>！") << u("您好李明！");
        QTest::newRow("every occurrence") << u("<%客户姓名%>,<%客户姓名%>") << u("李明,李明");
        QTest::newRow("date") << u("生日<%出生日期%>") << u("生日1990-05-06");
        QTest::newRow("custom text") << u("[<%自定义文本1%>]") << u("[VIP]");
        QTest::newRow("custom number") << u("积分<%自定义数字1%>") << u("积分42");
        QTest::newRow("custom date") << u("到期<%自定义日期1%>") << u("到期2026-12-31");
        QTest::newRow("null value") << u("地址<%家庭地址%>。") << u("地址。");
        QTest::newRow("caption with a space") << u("<%客户姓名 %>") << u("<%客户姓名 %>");
        QTest::newRow("yes/no not offered") << u("<%自定义是否1%>") << u("<%自定义是否1%>");
        QTest::newRow("hidden field") << u("<%身份证号%>") << u("<%身份证号%>");
        QTest::newRow("trimmed") << u("  <%客户姓名%>  ") << u("李明");
    }
    void expandsEveryKindExactly()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo(ClientName,MobilePhone,Birthday,CustomFieldStr0,"
                                    "CustomFieldInt0,CustomFieldDT0,CustomFieldBL0,ClientNationalID) "
                                    "VALUES(' 李明 ',?,'1990-05-06',' VIP','42','2026-12-31',1,'X')"),
                     kMobileA);
        const FieldMenus m = menus();
        const QHash<QString, PersonalContact> found = LookUpContacts(f.db, m, {kMobileA, kMobileB});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.value(kMobileA).clientName, QStringLiteral("李明"));
        QCOMPARE(ExpandPlaceholders(templateText, m, found.value(kMobileA)), expected);
    }

    void theFirstRecordOfANumberFillsItsCopy()
    {
        addContact(QStringLiteral("王一"), kMobileA);
        addContact(QStringLiteral("王二"), kMobileA);
        const PersonalResult result = send(list({kMobileA}), {}, text(QStringLiteral("<%客户姓名%>好")));
        QVERIFY(result.send.ran());
        QCOMPARE(submittedContents(), strings({"王一好"}));
    }

    // The recipient lists hold numbers plain; a contact holding its number
    // in groups or with blanks around it is found by the plain number, one
    // holding the number as it stands first.
    void contactsHoldingTheirNumberInGroupsAreFound()
    {
        addContact(QStringLiteral("甲"), QStringLiteral("139-0000-0001"));
        addContact(QStringLiteral("乙"), QStringLiteral(" 13900000002 "));
        addContact(QStringLiteral("丙"), QStringLiteral("139 0000 0003"));
        addContact(QStringLiteral("丁"), kMobileC);
        addContact(QStringLiteral("戊"), QStringLiteral("0371-2345678"));
        addContact(QStringLiteral("己"), QStringLiteral("139 0000 0009x"));
        const QHash<QString, PersonalContact> found =
            LookUpContacts(f.db, menus(), {kMobileA, kMobileB, kMobileC, kPhs, QStringLiteral("13900000009")});
        QCOMPARE(found.size(), 4);
        QCOMPARE(found.value(kMobileA).clientName, QStringLiteral("甲"));
        QCOMPARE(found.value(kMobileA).mobilePhone, kMobileA);
        QCOMPARE(found.value(kMobileB).clientName, QStringLiteral("乙"));
        QCOMPARE(found.value(kMobileC).clientName, QStringLiteral("丁"));
        QCOMPARE(found.value(kPhs).clientName, QStringLiteral("戊"));
        // The placeholder of the number shows what the contact holds.
        QCOMPARE(ExpandPlaceholders(u("<%手机号码%>"), menus(), found.value(kMobileA)), u("139-0000-0001"));
    }

    void eachNumberGetsItsOwnCopyFiledWithItsContact()
    {
        addContact(QStringLiteral("李明"), kMobileA);
        addContact(QString(), kMobileB); // empty name
        addContact(QStringLiteral("张三"), kPhs);
        // kMobileC has no contact.
        const PersonalResult result =
            send(list({kMobileA, kMobileC, kMobileB}), list({kPhs}), text(QStringLiteral("您好<%客户姓名%>！")));
        QVERIFY(result.send.ran());
        QCOMPARE(result.noContact, 1);
        QCOMPARE(result.send.numbers, 3);
        QCOMPARE(result.send.sent, 3);
        QCOMPARE(submittedContents(), strings({"您好李明！", "您好！", "您好张三！"}));
        for (const SimJournalEntry &entry : f.submits())
            QCOMPARE(entry.fields.value(QStringLiteral("numberCount")).toInt(), 1);
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("MobilePhone")), QStringList({kMobileA, kMobileB, kPhs}));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("ClientName")), strings({"李明", "", "张三"}));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")), strings({"您好李明！", "您好！", "您好张三！"}));
        QCOMPARE(f.articleCounts(Box::Sent), QList<int>({1, 1, 1}));
        QCOMPARE(f.recipients(), 3);
        QVERIFY(result.summary().contains(QStringLiteral("本次共发送短信 3 条，成功 3 条，失败 0 条。")));
        QVERIFY(result.summary().contains(QStringLiteral("没有联系人记录的 1 个号码没有发送。")));
    }

    void aPlaceholderCanMakeACopyLonger()
    {
        // 60 characters of template; a long remark makes the copy two pages.
        addContact(QStringLiteral("甲"), kMobileA, QString(40, QChar(0x957f)));
        addContact(QStringLiteral("乙"), kMobileB, QStringLiteral("短"));
        addContact(QStringLiteral("丙"), kPhs, QStringLiteral("短"));
        const MessageOptions options = text(QString(58, QChar(0x5b57)) + QStringLiteral("<%备注%>"));

        const PersonalPreview preview =
            PreviewPersonal(f.db, menus(), list({kMobileA, kMobileB}), list({kPhs}), options, limits());
        QCOMPARE(preview.copies, 3);
        QCOMPARE(preview.mobilePages, 3); // 98 characters: 70 + 28; then 59: one
        QCOMPARE(preview.phsPages, 2);    // 59 characters at 58 a page
        QCOMPARE(preview.charged, 5);
        QCOMPARE(preview.costPoints(), 50);
        QCOMPARE(int(preview.rows.size()), 5);
        QCOMPARE(preview.rows.front().number, kMobileA);

        const PersonalResult result = send(list({kMobileA, kMobileB}), list({kPhs}), options);
        QCOMPARE(result.send.requests, 5);
        QCOMPARE(result.send.sent, 5);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("MobilePhone")),
                 QStringList({kMobileA, kMobileA, kMobileB, kPhs, kPhs}));
    }

    void aTooLongCopyStopsTheLongSendWhereItIs()
    {
        addContact(QStringLiteral("甲"), kMobileA, QStringLiteral("短"));
        addContact(QStringLiteral("乙"), kMobileB, QString(120, QChar(0x957f))); // over the 100 of the account
        addContact(QStringLiteral("丙"), kMobileC, QStringLiteral("短"));
        addContact(QStringLiteral("丁"), kPhs, QStringLiteral("短"));
        MessageOptions options = text(QStringLiteral("通知：<%备注%>"));
        options.longMode = true;
        const PersonalResult result = send(list({kMobileA, kMobileB, kMobileC}), list({kPhs}), options);
        QVERIFY(result.send.ran());
        QVERIFY(result.tooLong);
        QCOMPARE(result.tooLongMessage, QStringLiteral("长短信模式发送 总长度不能大于100字！"));
        QVERIFY(result.summary().startsWith(result.tooLongMessage));
        // What came before it was sent and filed; nothing after it went.
        QCOMPARE(f.column(Box::Sent, QStringLiteral("MobilePhone")), QStringList({kMobileA}));
        QCOMPARE(f.submits().size(), 1);
        QCOMPARE(f.submits().constFirst().command, QStringLiteral("SendLongSms"));
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.rows(Box::Failed), 0);
    }

    void scheduledCopiesCarryTheirTime()
    {
        addContact(QStringLiteral("李明"), kMobileA);
        MessageOptions options = text(QStringLiteral("<%客户姓名%>，明天见"));
        options.scheduled = true;
        options.scheduleAt = QDateTime(QDate::currentDate().addDays(1), QTime(9, 30, 0));
        const PersonalResult result = send(list({kMobileA}), {}, options);
        QVERIFY(result.send.ran());
        QCOMPARE(f.submits().size(), 1);
        QCOMPARE(f.submits().constFirst().command, QStringLiteral("SendTimeSms"));
        QCOMPARE(f.submits().constFirst().fields.value(QStringLiteral("scheduleTime")).toString(),
                 WireScheduleTime(options.scheduleAt));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SendTime")), QStringList({BoxScheduleTime(options.scheduleAt)}));
    }

    void checksRunOnTheTemplate_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("submits");
        QTest::newRow("forbidden word in the template") << u("赌场<%客户姓名%>") << int(SendCheck::ForbiddenWord) << 0;
        QTest::newRow("forbidden word only in a value") << u("<%备注%>") << int(SendCheck::Passed) << 1;
        QTest::newRow("empty template") << u("   ") << int(SendCheck::EmptyText) << 0;
    }
    void checksRunOnTheTemplate()
    {
        QFETCH(QString, templateText);
        QFETCH(int, check);
        QFETCH(int, submits);
        addContact(QStringLiteral("李明"), kMobileA, QStringLiteral("赌场"));
        const PersonalResult result =
            send(list({kMobileA}), {}, text(templateText), ForbiddenWords::fromLines({QStringLiteral("赌场")}));
        QCOMPARE(int(result.send.refusal.check), check);
        QCOMPARE(int(f.submits().size()), submits);
        QCOMPARE(f.rows(Box::Out), 0);
    }

    void lossyCopiesAreMarkedAndAsked()
    {
        addContact(QStringLiteral("李😀"), kMobileA);
        addContact(QStringLiteral("王五"), kMobileB);
        const MessageOptions options = text(QStringLiteral("<%客户姓名%>您好"));
        const PersonalPreview preview =
            PreviewPersonal(f.db, menus(), list({kMobileA, kMobileB}), {}, options, limits());
        QCOMPARE(preview.rows.at(0).lostChars, strings({"😀"}));
        QVERIFY(preview.rows.at(1).lostChars.isEmpty());
        QVERIFY(preview.countsText().contains(QStringLiteral("😀")));

        // Nobody to ask: refused with the characters named, nothing sent.
        PersonalResult result = send(list({kMobileA, kMobileB}), {}, options);
        QCOMPARE(result.send.refusal.check, SendCheck::LossyText);
        QVERIFY(result.send.refusal.message.contains(QStringLiteral("😀")));
        QCOMPARE(f.submits().size(), 0);
        // Asked, and told to send.
        SmsSender sender(f.db, f.api);
        QStringList asked;
        sender.setOnLossyText([&](const QStringList &characters) {
            asked = characters;
            return true;
        });
        result = send(list({kMobileA, kMobileB}), {}, options, {}, &sender);
        QCOMPARE(asked, strings({"😀"}));
        QCOMPARE(result.send.sent, 2);
    }

    void optedOutNumbersGetNoCopy()
    {
        addContact(QStringLiteral("甲"), kMobileA);
        addContact(QStringLiteral("乙"), kMobileB);
        QVERIFY(AddOptOut(f.db, kMobileA, QString()));
        const PersonalResult result = send(list({kMobileA, kMobileB}), {}, text(QStringLiteral("<%客户姓名%>")));
        QCOMPARE(result.send.optedOut, 1);
        QCOMPARE(submittedContents(), strings({"乙"}));
        QVERIFY(result.summary().contains(QStringLiteral("已退订的 1 个号码没有发送。")));
    }

    void aCancelWithdrawsTheCopiesNotReached()
    {
        for (int i = 0; i < 5; ++i)
            addContact(QStringLiteral("客户%1").arg(i), MobileNumbers(5, 13900000001).at(i));
        SmsSender sender(f.db, f.api);
        sender.setProgress([](const SendProgress &progress) { return progress.position < 2; });
        const PersonalResult result =
            send(list(MobileNumbers(5, 13900000001)), {}, text(QStringLiteral("<%客户姓名%>")), {}, &sender);
        QVERIFY(result.send.cancelled);
        QCOMPARE(result.send.reached, 2);
        QCOMPARE(result.send.reachedThrough[SendProgress::Mobiles], 2);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("ClientName")), strings({"客户0", "客户1"}));
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.recipients(), 2);
    }

    // The next copy is marked while one is with the gateway; when the
    // database then refuses, the copy already marked still goes, and both
    // answers wait in the journal.
    void answersTheDatabaseCannotTakeGoToTheJournal()
    {
        qputenv("MOYUN_BUSY_WAIT_MS", "300");
        QFile::remove(PendingWritesFile());
        for (int i = 0; i < 5; ++i)
            addContact(QStringLiteral("客户%1").arg(i), MobileNumbers(5, 13900000001).at(i));
        SmsSender sender(f.db, f.api);
        WriteLock lock;
        sender.setProgress([&](const SendProgress &progress) {
            if (progress.position == 2)
                lock.take(f.db.fileName());
            return true;
        });
        const PersonalResult result =
            send(list(MobileNumbers(5, 13900000001)), {}, text(QStringLiteral("<%客户姓名%>")), {}, &sender);
        lock.release();
        qunsetenv("MOYUN_BUSY_WAIT_MS");
        QVERIFY(!result.send.writeError.isEmpty());
        QCOMPARE(f.submits().size(), 3);
        QCOMPARE(result.send.sent, 3);
        QCOMPARE(result.send.keptPending, 2);
        QCOMPARE(f.rows(Box::Sent), 1);
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 2);

        const PendingOutcome filed = FilePendingWrites(f.db);
        QVERIFY2(filed.ok(), qPrintable(filed.error));
        QCOMPARE(filed.filed, 2);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("ClientName")), strings({"客户0", "客户1", "客户2"}));
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 0);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(), 2);
        QCOMPARE(f.rows(Box::Out), 2);
    }

    void cliSendsAndPreviews()
    {
        const qint64 a = addContact(QStringLiteral("李明"), kMobileA);
        const qint64 b = addContact(QStringLiteral("王五"), kMobileB);
        const QString ids = QStringLiteral("%1,%2").arg(a).arg(b);
        QString out, err;
        QCOMPARE(cli({QStringLiteral("--template"), QStringLiteral("<%客户姓名%>您好"), QStringLiteral("--contacts"),
                      ids, QStringLiteral("--preview")},
                     &out, &err),
                 0);
        QVERIFY2(out.contains(QStringLiteral("1\t") + kMobileA + QStringLiteral("\t李明您好")), qPrintable(out + err));
        QVERIFY(out.contains(QStringLiteral("实际发送手机2条")));
        QCOMPARE(f.submits().size(), 0);

        QCOMPARE(
            cli({QStringLiteral("--template"), QStringLiteral("<%客户姓名%>您好"), QStringLiteral("--contacts"), ids},
                &out, &err),
            0);
        QVERIFY2(out.contains(QStringLiteral("本次共发送短信 2 条，成功 2 条")), qPrintable(out + err));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")), strings({"李明您好", "王五您好"}));
    }

    void cliSendsToAGroup_data()
    {
        QTest::addColumn<bool>("children");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("the group") << false << strings({"甲", "乙"});
        QTest::newRow("with its groups below") << true << strings({"甲", "乙", "丙"});
    }
    void cliSendsToAGroup()
    {
        QFETCH(bool, children);
        QFETCH(QStringList, sent);
        f.db.exec(QStringLiteral("DELETE FROM MYN_GroupInfo"));
        f.db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo(GroupName,ParentID) VALUES(?,0)"), u("客户"));
        const qint64 group = f.db.lastInsertId();
        f.db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo(GroupName,ParentID) VALUES(?,?)"), u("老客户"), group);
        const qint64 below = f.db.lastInsertId();
        const struct {
            const char *name;
            const QString &mobile;
            qint64 group;
        } contacts[] = {{"甲", kMobileA, group}, {"乙", kMobileB, group}, {"丙", kMobileC, below}, {"丁", kPhs, 0}};
        for (const auto &contact : contacts)
            f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo(ClientName,MobilePhone,GroupID) VALUES(?,?,?)"),
                         u(contact.name), contact.mobile, contact.group);
        QStringList arguments{QStringLiteral("--template"), QStringLiteral("<%客户姓名%>"), QStringLiteral("--group"),
                              QString::number(group)};
        if (children)
            arguments.append(QStringLiteral("--children"));
        QString out, err;
        QCOMPARE(cli(arguments, &out, &err), 0);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")), sent);
    }

    void cliRefusals_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("message");
        QTest::newRow("more than 500 contacts") << u("<%客户姓名%>") << 501 << u("个性短信一次最多发送500条");
        QTest::newRow("lossy copy") << u("<%客户姓名%>😀") << 1 << u("--allow-lossy");
    }
    void cliRefusals()
    {
        QFETCH(QString, templateText);
        QFETCH(int, contacts);
        QFETCH(QString, message);
        QStringList ids;
        {
            Transaction transaction(f.db);
            for (int i = 0; i < contacts; ++i)
                ids.append(QString::number(addContact(QStringLiteral("客户"), QString::number(13900000000 + i))));
            transaction.commit();
        }
        QString out, err;
        QCOMPARE(
            cli({QStringLiteral("--template"), templateText, QStringLiteral("--contacts"), ids.join(QLatin1Char(','))},
                &out, &err),
            1);
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(f.submits().size(), 0);
        QCOMPARE(f.rows(Box::Sent) + f.rows(Box::Out), 0);
    }
};

QTEST_GUILESS_MAIN(TestPersonalSms)
#include "TestPersonalSms.moc"
