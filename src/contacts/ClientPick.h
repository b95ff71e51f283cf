#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The contact picker's selection: the numbers of the chosen contacts for a
// send window, at most 500 contacts a pick.

inline constexpr int kMaxPickedClients = 500;
// "个性短信一次最多发送500条", whichever window opened the picker.
QString PickLimitWarning();

struct ClientPick {
    std::vector<qint64> clientIds; // the chosen contacts, in record order
    QStringList
        mobiles; // their MobilePhone values (as EnteredNumber reads them) that are mobile numbers, without repeats
    QStringList phones; // those that are PHS numbers, without repeats
    bool hasNumbers() const { return !mobiles.isEmpty() || !phones.isEmpty(); }
};

enum class PickResult {
    Picked,    // at least one list holds a number
    Nothing,   // no contact chosen
    TooMany,   // more than kMaxPickedClients: no number was read
    NoNumbers, // no chosen contact has a mobile or PHS number
};

// Reads the MobilePhone of the contacts (IDs in record order) and files each
// number (NumberGatherer: trimmed, groups joined) in the mobile or the PHS
// list by the number classification, in that order and without repeats;
// anything else is left out. The stored rows are not changed. Throws DbError.
PickResult PickClients(Database &db, const std::vector<qint64> &clientIds, ClientPick *pick);
