#pragma once

#include "sending/Mailboxes.h"
#include "sending/PendingWrites.h"

#include "BuildSettings.h"
#include "GatewaySimulator.h"
#include "gateway/BCS_API.h"
#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <memory>

// One program folder with the shipped database, one simulator on 127.0.0.1
// with the account alice, and a gateway client pointed at it; shared by the
// test cases of a class (opening the database costs time), emptied between
// them with reset().
class SendingFixture
{
public:
    const QString account = QStringLiteral("alice");
    const QString password = QStringLiteral("secret");

    ScratchHome home;
    Database db;
    GatewaySimulator sim;
    TBCS_API api;

    bool setUp()
    {
        if (!OpenScratchDatabase(home, db))
            return false;
        QString error;
        if (!sim.start(0, &error)) {
            qWarning() << "simulator:" << error;
            return false;
        }
        api.Host = GatewaySimulator::host();
        api.Port = sim.port();
        api.ConnectTimeoutMs = 5000;
        api.ReadTimeoutMs = 5000;
        api.WriteTimeoutMs = 5000;
        reset();
        return true;
    }

    // Empty boxes, recipients and page states, no pending writes, a fresh
    // account, no faults, an empty simulator journal.
    void reset(qint64 balancePoints = 100000000)
    {
        for (int i = 0; i < kBoxCount; ++i)
            db.exec(QStringLiteral("DELETE FROM ") + boxInfo(Box(i)).table);
        db.exec(QStringLiteral("DELETE FROM MYN_ViceTableRecord"));
        db.exec(QStringLiteral("DELETE FROM MYN_PageState"));
        db.exec(QStringLiteral("DELETE FROM MYN_OptOut"));
        QFile::remove(PendingWritesFile());
        SimAccount alice;
        alice.name = account;
        alice.password = password;
        alice.balancePoints = balancePoints;
        sim.addAccount(alice);
        sim.setFaults({});
        sim.clearJournal();
        api.ReadTimeoutMs = 5000;
    }

    qint64 rows(Box box) { return BoxRowCount(db, box); }
    qint64 recipients()
    {
        return db.queryValue(QStringLiteral("select count(*) from MYN_ViceTableRecord")).toLongLong();
    }
    qint64 recipients(const QString &sign)
    {
        return db.queryValue(QStringLiteral("select count(*) from MYN_ViceTableRecord where ViceTableSign=?"), sign)
            .toLongLong();
    }
    // ArticleCount of the rows of a box in filing order.
    QList<int> articleCounts(Box box)
    {
        QList<int> counts;
        Statement query = db.prepare(QStringLiteral("select ArticleCount from ") + boxInfo(box).table +
                                     QStringLiteral(" order by ID"));
        while (query.step())
            counts.append(int(query.integer(0)));
        return counts;
    }
    QStringList column(Box box, const QString &name)
    {
        QStringList values;
        Statement query = db.prepare(QStringLiteral("select ") + name + QStringLiteral(" from ") + boxInfo(box).table +
                                     QStringLiteral(" order by ID"));
        while (query.step())
            values.append(query.text(0));
        return values;
    }
    // Submit requests the simulator saw (accepted or not).
    QList<SimJournalEntry> submits()
    {
        QList<SimJournalEntry> list;
        const QList<SimJournalEntry> journal = sim.journal();
        for (const SimJournalEntry &entry : journal)
            if (entry.command.startsWith(QLatin1String("Send")))
                list.append(entry);
        return list;
    }
};

// A second connection holding the database's write lock, as another
// process would.
struct WriteLock {
    Database other;
    std::unique_ptr<Transaction> transaction;
    bool take(const QString &file)
    {
        if (!other.open(file, QByteArray(BuildSettings::DatabasePassword)))
            return false;
        transaction = std::make_unique<Transaction>(other, Transaction::Start::Immediate);
        other.exec(QStringLiteral("INSERT INTO MYN_DraftBox(SmsContent) VALUES('locked')"));
        return true;
    }
    void release()
    {
        if (transaction)
            transaction->rollback();
        transaction.reset();
    }
};

inline QStringList MobileNumbers(int count, qint64 first = 13800000000)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(first + i));
    return list;
}
