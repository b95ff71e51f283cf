// Personalised sending benchmark: a template with four placeholders sent to
// 10 000 contacts through the gateway simulator, beside its floor measured
// in the same run (the same 10 000 requests alone, plus the same box and
// recipient rows inserted in one transaction), and the longest stall of the
// event loop during the send (a 1 ms timer's longest gap). Prints its
// figures; the goals are in the lines it prints.

#include "../common/BenchGateway.h"
#include "../common/BenchRun.h"
#include "templates/PersonalSms.h"

#include "sending/RecipientList.h"
#include "sending/SmsSender.h"

#include "GatewaySimulator.h"
#include "app/AppDatabase.h"
#include "contacts/DisplayViews.h"
#include "gateway/BCS_API.h"
#include "gateway/ExchangeThread.h"
#include "gateway/SubmitPage.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kContacts = 10000;
constexpr int kRounds = 3;
// addContacts fills a name, a company, a duty and a birthday, one for each placeholder here, so
// the expansion has real data to work on.
const QString kTemplate = QStringLiteral("<%客户姓名%>您好！<%公司名称%><%职务%>，祝您<%出生日期%>生日快乐。");

// The link between the contact rows, the lookup and the recipient list: all three build number i
// here, so each recipient finds its contact. Contact 7 is 13800000007, too large for a 32-bit int,
// hence the LL.
QString number(int i)
{
    return QString::number(13800000000LL + i);
}

void addContacts(Database &db)
{
    Transaction transaction(db);
    Statement insert = db.prepare(QStringLiteral("INSERT INTO MYN_ClientInfo(ClientName,MobilePhone,CompanyName,"
                                                 "ClientDuty,Birthday) VALUES(?,?,?,?,?)"));
    for (int i = 0; i < kContacts; ++i) {
        // Contact 98 gets company 1 (98 % 97) and the birthday 1988-03-15. Days stop at 28, so the
        // date is valid in any month.
        insert.bind(1, QStringLiteral("客户%1").arg(i))
            .bind(2, number(i))
            .bind(3, QStringLiteral("华信科技第%1分公司").arg(i % 97))
            .bind(4, QStringLiteral("经理"))
            .bind(5, QDate(1970 + i % 40, 1 + i % 12, 1 + i % 28));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

struct Copy {
    QString number;
    QString name;
    QString text;
};

// The copies the send makes, made here once for the floor.
std::vector<Copy> copies(Database &db, const FieldMenus &menus)
{
    QStringList all;
    for (int i = 0; i < kContacts; ++i)
        all.append(number(i));
    const QHash<QString, PersonalContact> found = LookUpContacts(db, menus, all);
    std::vector<Copy> made;
    for (const QString &n : all) {
        // On a const hash [] inserts nothing: an unknown number yields a default contact, returned
        // by value and kept alive by the reference.
        const PersonalContact &contact = found[n];
        made.push_back({n, contact.clientName, ExpandPlaceholders(kTemplate, menus, contact)});
    }
    return made;
}

// Milliseconds for filing the copies with little overhead: two statements prepared once and one
// commit at the end. The clock covers the preparing and the commit too.
double floorInserts(Database &db, const std::vector<Copy> &made)
{
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    Statement box = db.prepare(QStringLiteral("INSERT INTO MYN_SentBox(ArticleCount,MobilePhone,ClientName,"
                                              "SmsContent,ViceTableSign) VALUES(1,?,?,?,?)"));
    Statement recipient =
        db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
    for (const Copy &copy : made) {
        // The sign ties a box row to its recipient row, so both inserts must use the same one.
        const QString sign = QUuid::createUuid().toString().toUpper();
        box.bind(1, copy.number).bind(2, copy.name).bind(3, copy.text).bind(4, sign);
        box.exec();
        box.reset();
        recipient.bind(1, sign).bind(2, copy.number);
        recipient.exec();
        recipient.reset();
    }
    transaction.commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds for one request per copy, one after another, since each has its own text. The
// response isn't looked at; only the round trip counts.
double floorExchanges(TBCS_API &api, const std::vector<Copy> &made)
{
    QElapsedTimer timer;
    timer.start();
    for (const Copy &copy : made) {
        TSendSmsResponse response;
        SubmitPage::Submit(api, QStringLiteral("bench"), QStringLiteral("bench"), {copy.number}, copy.text, false,
                           QString(), response);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Sent {
    double ms = 0;
    double stallMs = 0;
    int pages = 0;
};

// The personalised send as the window runs it (its waiter lets events
// through), with a 1 ms timer ticking beside it.
Sent send(Database &db, TBCS_API &api, const FieldMenus &menus)
{
    RecipientList mobiles;
    QStringList all;
    for (int i = 0; i < kContacts; ++i)
        all.append(number(i));
    mobiles.assign(all, true);
    MessageOptions options;
    options.text = kTemplate;
    AccountLimits limits;
    limits.balancePoints = 100000000;
    limits.mobilePageChars = 70;

    SmsSender sender(db, api);
    // The sender is handed a pointer, so the waiter has to last until the send is over.
    EventLoopWaiter waiter;
    sender.setWaiter(&waiter);
    Sent sent;
    const EventLoopRun run = RunFromEventLoop([&] {
        const PersonalResult result =
            SendPersonal(sender, db, menus, mobiles, {}, options, limits, {}, BenchOnline(limits));
        sent.pages = result.send.sent;
        // The count is in pages. It can be held against the number of contacts because a copy,
        // about 40 characters long, fits one page of 70; a template that spills onto a second page
        // would need another test here.
        if (result.send.sent != kContacts)
            std::fprintf(stderr, "send: %s\n", qPrintable(result.summary()));
    });
    sent.ms = run.ms;
    sent.stallMs = run.longestStallMs;
    return sent;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    GatewaySimulator sim;
    QString error;
    if (!folder.isValid() || !sim.start(0, &error)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
        return 1;
    }
    AddBenchAccount(sim);
    TBCS_API api;
    PointAtSimulator(api, sim);

    std::printf("personalised send of a template with four placeholders to %d contacts, best of %d rounds\n", kContacts,
                kRounds);
    double best = 0, bestFloor = 0, worstStall = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // New files for each round and each side, so neither works on tables that an earlier round
        // has filled. Both get the same contacts, which lets the copies looked up in one stand for
        // those of the other.
        const auto floorDb = OpenShippedCopy(folder.path(), QStringLiteral("floor%1.mdb").arg(round));
        const auto sendDb = OpenShippedCopy(folder.path(), QStringLiteral("send%1.mdb").arg(round));
        if (!floorDb || !sendDb)
            return 1;
        addContacts(floorDb->connection());
        addContacts(sendDb->connection());
        const FieldMenus menus = LoadFieldMenus(sendDb->connection(), kDefaultViewName);
        QElapsedTimer lookup;
        lookup.start();
        // Done outside the floor's clock: the send pays for lookup and expansion, the floor
        // doesn't, and the line printed next shows how much that is.
        const std::vector<Copy> made = copies(floorDb->connection(), menus);
        std::printf("  round %d: the lookup and expansion of the copies alone %.0f ms\n", round,
                    double(lookup.nsecsElapsed()) / 1e6);
        const double inserts = floorInserts(floorDb->connection(), made);
        const double exchanges = floorExchanges(api, made);
        const Sent sent = send(sendDb->connection(), api, menus);
        std::printf("  round %d: floor %.0f ms (inserts in one transaction %.0f + requests alone %.0f), send %.0f ms "
                    "(%d pages accepted), longest event-loop stall %.1f ms\n",
                    round, inserts + exchanges, inserts, exchanges, sent.ms, sent.pages, sent.stallMs);
        // The first round sets the minimum, as the start value of 0 would win each comparison.
        // Send and floor keep their minima separately, possibly from different rounds: sends of
        // 3000, 2800 and 2900 ms over floors of 2000, 2100 and 1900 ms give 2800 / 1900 = 1.47x.
        best = round == 1 ? sent.ms : std::min(best, sent.ms);
        bestFloor = round == 1 ? inserts + exchanges : std::min(bestFloor, inserts + exchanges);
        // The stall keeps its worst round, so one long freeze can't be hidden by two smooth
        // rounds.
        worstStall = std::max(worstStall, sent.stallMs);
    }
    std::printf("  send (lookup, expand, file, submit, move per copy): %.0f ms = %.2fx the floor of %.0f ms (goal: "
                "within 1.5x); longest event-loop stall %.1f ms (goal: under 100 ms)\n",
                best, best / bestFloor, bestFloor, worstStall);
    return 0;
}
