#include "sending/Inbox.h"

#include "gateway/BCS_API.h"
#include "platform/db/Database.h"

#include <QDebug>

#include <algorithm>

ReceiveResult ReceiveIntoInbox(Database &db, TBCS_API &api, const QString &account, const QString &password,
                               ExchangeWaiter *waiter)
{
    ReceiveResult result;
    int emptyRounds = 0;
    for (;;) {
        QStringList contents, times, senders;
        bool done = false;
        bool failed = false;
        ExchangeThread(waiter).run([&] {
            try {
                done = api.ReceiveSms(account, password, contents, times, senders);
            } catch (const EBCS_Error &) {
                failed = true;
            }
        });
        ++result.rounds;
        if (failed) {
            result.failed = true;
            return result;
        }
        if (done)
            return result;
        emptyRounds = contents.isEmpty() ? emptyRounds + 1 : 0;
        if (emptyRounds >= kMaxEmptyReceiveRounds) {
            result.capped = true;
            return result;
        }
        int stored = 0;
        try {
            Transaction transaction(db);
            Statement insert =
                db.prepare(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent,SendTime) VALUES(?,?,?)"));
            const qsizetype count = std::min({contents.size(), times.size(), senders.size()});
            for (qsizetype i = 0; i < count; ++i) {
                insert.bind(1, senders.at(i)).bind(2, contents.at(i)).bind(3, times.at(i));
                try {
                    insert.exec();
                    ++stored;
                } catch (const DbError &e) {
                    qWarning() << "a received message was not stored:" << e.message();
                }
                insert.reset();
            }
            transaction.commit();
            result.stored += stored;
        } catch (const DbError &e) {
            qWarning() << "storing received messages failed:" << e.message();
        }
    }
}

QString ReceiveStatusText(int stored)
{
    return QStringLiteral("共接收短信") + QString::number(stored) + QStringLiteral("条！");
}
