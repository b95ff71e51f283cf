#pragma once

#include "GatewaySimulator.h"
#include "SimRequest.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

// What the simulator knows, shared by its server thread and the threads that
// configure it; every member is guarded by mutex.
struct SimState {
    mutable QMutex mutex;
    mutable QWaitCondition journalGrew;
    QHash<QString, SimAccount> accounts;
    SimFaults faults;
    QList<SimJournalEntry> journal;
    QList<SimSubmission> submissions;
    std::unique_ptr<QFile> journalFile;
    int requestIdleMs = 15000;

    // What to send back for one request, and how.
    struct Answer {
        QByteArray bytes; // empty: no answer at all
        SimFaults faults;
    };

    // Handles a complete or malformed request: journals it, applies it to the
    // account and builds the answer.
    Answer handle(const SimWire::RequestReader &reader, const QString &peerAddress, quint16 peerPort);
    // Journals the bytes of a connection that ended before its request was whole.
    void journalIncomplete(const QByteArray &raw, const QString &peerAddress, quint16 peerPort);

private:
    void appendJournal(const SimJournalEntry &entry);
    qint32 apply(const SimWire::Request &request, SimAccount &account, QByteArray &answer);
};

// Reads the simulator's JSON format into accounts and faults.
bool parseSimJson(const QByteArray &json, QList<SimAccount> *accounts, std::optional<SimFaults> *faults,
                  QString *error);
