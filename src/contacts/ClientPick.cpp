#include "contacts/ClientPick.h"

#include "contacts/ClientQuery.h"
#include "sending/Numbers.h"

QString PickLimitWarning()
{
    return QStringLiteral("个性短信一次最多发送") + QString::number(kMaxPickedClients) + QStringLiteral("条");
}

PickResult PickClients(Database &db, const std::vector<qint64> &clientIds, ClientPick *pick)
{
    *pick = ClientPick();
    if (clientIds.empty())
        return PickResult::Nothing;
    if (clientIds.size() > size_t(kMaxPickedClients))
        return PickResult::TooMany;
    NumberGatherer gatherer;
    for (const QString &phone : ClientMobilePhones(db, clientIds))
        gatherer.add(phone);
    pick->clientIds = clientIds;
    pick->mobiles = gatherer.mobiles();
    pick->phones = gatherer.phones();
    return pick->hasNumbers() ? PickResult::Picked : PickResult::NoNumbers;
}
