/*
 * Runs database writes that must outlast a busy database, and keeps their data as JSON lines in a
 * journal when they cannot be filed. WriteWhenFree repeats a whole transaction until a time bound;
 * when it gives up, the data can go to KeepPending, and FilePendingWrites later replays the
 * journal through WriteWhenFree again. Appending and replaying take the same lock file, so no line
 * slips in between reading the journal and removing it. A page record ends in FileAnsweredPage, an
 * inbox record in an insert and ApplyReply.
 */
#include "sending/PendingWrites.h"
#include "sending/OptOut.h"

#include "sending/PageStates.h"

#include "platform/AppPath.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QThread>

#include <unistd.h>

namespace {

constexpr int kDefaultBusyWaitMs = 120000;
constexpr int kJournalLockMs = 30000;
// The longest single wait inside the engine, so that pump gets a turn between slices instead of
// after the whole bound.
constexpr qint64 kBusySliceMs = 200;
const QString kSignColumn = QStringLiteral("ViceTableSign");
const QString kIdColumn = QStringLiteral("ID");

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    // The constant false lets a failing step report its reason and return in one statement.
    return false;
}

// Appends one line to the journal while holding its lock.
bool appendLine(const QJsonObject &record, QString *error)
{
    const QString file = PendingWritesFile();
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kJournalLockMs))
        return setError(error, QStringLiteral("the journal ") + file + QStringLiteral(" is locked"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return setError(error, out.errorString());
    // The records hold phone numbers and message texts, so the file is readable and writable by
    // its owner alone.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    // True is returned after fsync has succeeded; a short write or a failed flush counts as a
    // failure too.
    if (out.write(line) != line.size() || !out.flush() || ::fsync(out.handle()) != 0)
        return setError(error, out.errorString());
    return true;
}

bool boxOf(const QJsonValue &value, Box *box)
{
    // A missing or non-numeric value stops at isDouble; a number that is not whole, such as 1.5,
    // becomes -1.
    return value.isDouble() && boxFromIndex(value.toInt(-1), box);
}

// A journal line as a page to move; false for anything we did not write.
bool readAnswered(const QJsonObject &record, AnsweredPage *page)
{
    if (!boxOf(record.value(QStringLiteral("from")), &page->from) ||
        !boxOf(record.value(QStringLiteral("to")), &page->to))
        return false;
    page->column = record.value(QStringLiteral("column")).toString();
    page->sign = record.value(QStringLiteral("sign")).toString();
    page->unknown = record.value(QStringLiteral("unknown")).toBool();
    const QJsonValue key = record.value(QStringLiteral("key"));
    const bool movable = boxInfo(page->from).hasSign && boxInfo(page->to).hasSign;
    if (!movable)
        return false;
    // The key's JSON type must fit its column: text for ViceTableSign, a number for ID. A record
    // with another column name is refused here.
    if (page->column == kSignColumn && key.isString())
        page->key = key.toString();
    else if (page->column == kIdColumn && key.isDouble())
        page->key = qint64(key.toDouble());
    else
        return false;
    return true;
}

bool fileRecord(Database &db, const QJsonObject &record)
{
    const QString kind = record.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("page")) {
        AnsweredPage page;
        if (!readAnswered(record, &page))
            return false;
        FileAnsweredPage(db, page);
        return true;
    }
    if (kind == QLatin1String("inbox")) {
        const QString from = record.value(QStringLiteral("from")).toString();
        const QString content = record.value(QStringLiteral("content")).toString();
        const QString time = record.value(QStringLiteral("time")).toString();
        db.execute(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent,SendTime) VALUES(?,?,?)"), from,
                   content, time);
        // A reply that waited in the journal still changes the opt-out list, in the same
        // transaction as its inbox row and with the message's own time.
        ApplyReply(db, from, content, time);
        return true;
    }
    return false;
}

} // namespace

int BusyWaitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("MOYUN_BUSY_WAIT_MS", &ok);
    // Zero is valid and means a single try; an unset, non-numeric or negative value gives the
    // default.
    return ok && ms >= 0 ? ms : kDefaultBusyWaitMs;
}

bool WriteWhenFree(Database &db, const std::function<void()> &write, QString *error, const std::function<void()> &pump)
{
    QElapsedTimer waited;
    waited.start();
    const int bound = BusyWaitMs();
    // Short waits inside the engine, and the events in between.
    struct Restore {
        // The destructor puts the default timeout back on each way out, also when write throws
        // something other than DbError.
        Database &db;
        ~Restore() { db.setBusyTimeout(Database::kDefaultBusyTimeoutMs); }
    } restore{db};
    for (;;) {
        // The slice shrinks near the bound: with 120000 ms allowed and 119950 gone, the engine
        // waits 50 ms, and past the bound 0.
        db.setBusyTimeout(int(qBound<qint64>(0, bound - waited.elapsed(), kBusySliceMs)));
        try {
            Transaction transaction(db, Transaction::Start::Immediate);
            // This may run several times, from its start each time, so write has to reset whatever
            // it counts or collects outside the database.
            write();
            transaction.commit();
            return true;
        } catch (const DbError &e) {
            if (!e.isBusy() || waited.elapsed() >= bound)
                return setError(error, e.message());
        }
        if (pump)
            pump();
        QThread::msleep(5);
    }
}

void FileAnsweredPage(Database &db, const AnsweredPage &page)
{
    // The column is one of our two names, whatever the record said.
    if (page.from != page.to)
        MoveBoxRowsIn(db, page.from, page.to, page.column == kIdColumn ? kIdColumn : kSignColumn, page.key);
    // States are filed by sign, so a row without one is done once it has moved.
    if (page.sign.isEmpty())
        return;
    if (page.unknown)
        SetPageState(db, page.sign, PageState::Unknown);
    else
        SettlePage(db, page.sign);
}

QString PendingWritesFile()
{
    return AppFile(QStringLiteral("MoYun.pending"));
}

bool KeepPending(const AnsweredPage &page, QString *error)
{
    QJsonObject record{{QStringLiteral("kind"), QStringLiteral("page")},
                       {QStringLiteral("from"), int(page.from)},
                       {QStringLiteral("to"), int(page.to)},
                       {QStringLiteral("column"), page.column},
                       {QStringLiteral("sign"), page.sign},
                       {QStringLiteral("unknown"), page.unknown}};
    // An ID is written as a JSON number and a sign as text, the types readAnswered asks for. A
    // double holds whole numbers exactly up to 2^53.
    record.insert(QStringLiteral("key"), page.column == kIdColumn ? QJsonValue(double(page.key.toLongLong()))
                                                                  : QJsonValue(page.key.toString()));
    return appendLine(record, error);
}

bool KeepPending(const ReceivedMessage &message, QString *error)
{
    return appendLine({{QStringLiteral("kind"), QStringLiteral("inbox")},
                       {QStringLiteral("from"), message.from},
                       {QStringLiteral("content"), message.content},
                       {QStringLiteral("time"), message.sendTime}},
                      error);
}

PendingOutcome FilePendingWrites(Database &db)
{
    PendingOutcome outcome;
    const QString file = PendingWritesFile();
    if (!QFile::exists(file))
        return outcome;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kJournalLockMs)) {
        outcome.error = QStringLiteral("the journal ") + file + QStringLiteral(" is locked");
        return outcome;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        outcome.error = in.errorString();
        return outcome;
    }
    // Each record ends with a newline, so the split leaves an empty last piece, which the loop
    // skips.
    const QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    int filed = 0;
    int invalid = 0;
    const bool written = WriteWhenFree(
        db,
        [&] {
            // Both counts start again with each try; otherwise a busy first try would leave its
            // records counted twice.
            filed = 0;
            invalid = 0;
            for (const QByteArray &line : lines) {
                if (line.trimmed().isEmpty())
                    continue;
                const QJsonDocument document = QJsonDocument::fromJson(line);
                bool done = false;
                try {
                    done = document.isObject() && fileRecord(db, document.object());
                } catch (const DbError &e) {
                    // A busy database must reach WriteWhenFree, which repeats the whole journal.
                    // Any other database error costs just this record: it counts as invalid and
                    // the loop goes on.
                    if (e.isBusy())
                        throw; // the whole journal again, later
                    qWarning() << "a journal record could not be filed:" << e.message();
                }
                ++(done ? filed : invalid);
            }
        },
        &outcome.error);
    if (!written)
        return outcome;
    outcome.filed = filed;
    outcome.invalid = invalid;
    if (invalid)
        qWarning() << "the journal" << file << "held" << invalid << "lines that could not be filed; dropped";
    // The file goes after the commit and with the lock still held. A KeepPending waiting for that
    // lock then starts a new file, so its line is not deleted unread.
    QFile::remove(file);
    return outcome;
}

void FilePendingOnOpen(Database &db)
{
    const PendingOutcome outcome = FilePendingWrites(db);
    if (outcome.filed > 0)
        qWarning().noquote() << "filed" << outcome.filed << "records kept in" << PendingWritesFile();
    if (!outcome.ok())
        qWarning().noquote() << "the records kept in" << PendingWritesFile()
                             << "stay there to be filed later:" << outcome.error;
}
