// The birthday and custom date checks on a contact book of a million
// contacts, against the sqlcipher shell running the same statements on the
// same file in the same run.
//
//   bench_reminders [rows]   (default 1000000; KEEP=1 keeps the database
//                             file, whose folder is printed first)
//
// The book holds the forms the checks meet: birthdays as the program writes
// them and as older files left them ("1990-3-7"), one in ten without a
// birthday, one in eight a lunar birthday, and a custom date in CustomFieldDT0
// on half the contacts, with a yearly reminder defined on it.

#include "app/AppDatabase.h"
#include "app/Schema.h"
#include "calendar/LunarCalendar.h"
#include "contacts/ReminderChecks.h"
#include "contacts/WakeDefinitions.h"
#include "platform/db/Database.h"

#include "../common/BenchContacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

using bench::seconds;
using bench::Shell;

namespace {

QString dateText(const QDate &date, bool olderForm)
{
    return olderForm ? QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day()) : DbDateText(date);
}

void fillContacts(Database &db, int rows)
{
    std::mt19937 random(7);
    Transaction transaction(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO MYN_ClientInfo (GroupID, ClientName, MobilePhone, Birthday, IsCnCalendar, CnCalendar, "
        "CustomFieldDT0) VALUES (0, ?, ?, ?, ?, ?, ?)"));
    const QDate first(1950, 1, 1);
    for (int i = 0; i < rows; ++i) {
        insert.reset();
        const QDate birthday = first.addDays(random() % 20000);
        insert.bind(1, QStringLiteral("客户%1").arg(i));
        insert.bind(2, QStringLiteral("13%1").arg(qint64(100000000 + random() % 900000000)));
        const bool lunar = random() % 8 == 0;
        if (random() % 10 == 0)
            insert.bindNull(3);
        else
            insert.bind(3, dateText(birthday, random() % 4 == 0));
        insert.bind(4, lunar);
        insert.bind(5, lunar ? LunarDateText(birthday) : QString());
        if (random() % 2 == 0)
            insert.bind(6, dateText(first.addDays(random() % 25000), random() % 4 == 0));
        else
            insert.bindNull(6);
        insert.exec();
    }
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 1000) : 1000000;
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    std::printf("%s\n", qPrintable(dir.path()));
    const QString file = dir.filePath(QStringLiteral("MoYun.mdb"));
    const Shell shell{
        QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), file,
        QStringLiteral("PRAGMA key = %1;\n").arg(Database::quoteLiteral(QString::fromUtf8(AppDatabase::key())))};
    if (shell.program.isEmpty()) {
        std::fprintf(stderr, "bench_reminders: the sqlcipher shell is not installed\n");
        return 1;
    }

    Database db;
    QString error;
    if (!QFile::copy(QStringLiteral(MOYUN_SHIPPED_DATABASE), file) ||
        !db.open(file, AppDatabase::key(), Database::OpenMode::Existing, &error)) {
        std::fprintf(stderr, "bench_reminders: cannot open a copy of the shipped database: %s\n", qPrintable(error));
        return 1;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    UpgradeDataVersion(db);
    db.exec(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID = "
                           "(SELECT ID FROM MYN_CustomFields WHERE AFieldName = 'CustomFieldDT0')"));
    WakeDefinition yearly;
    yearly.caption = QStringLiteral("自定义日期1");
    yearly.fieldName = QStringLiteral("CustomFieldDT0");
    yearly.content = QStringLiteral("周年");
    yearly.ignoreYear = true;
    AddWakeDefinition(db, yearly);
    QElapsedTimer fill;
    fill.start();
    fillContacts(db, rows);
    std::printf("filled %d contacts (%.1f s), file %.0f MB\n", rows, seconds(fill),
                double(QFileInfo(file).size()) / 1e6);
    // A book of an older version gets the indexes of the checks when it is
    // first opened.
    for (const QString &index : {QStringLiteral("BirthdayDay"), QStringLiteral("CnCalendar")})
        db.exec(QStringLiteral("DROP INDEX MYN_ClientInfo_") + index);
    for (int slot = 0; slot < 8; ++slot)
        db.exec(QStringLiteral("DROP INDEX MYN_ClientInfo_CustomFieldDT%1Day").arg(slot));
    db.close();
    db.open(file, AppDatabase::key());
    QElapsedTimer upgrade;
    upgrade.start();
    UpgradeDataVersion(db);
    std::printf("the indexes of the checks (birthday, lunar text, the one slot with a reminder) made at the first "
                "opening of this book: %.2f s\n",
                seconds(upgrade));

    // 2 February 2002 is lunar 腊月廿一; 28 February 2025 takes in 29 February too.
    for (const QDate &day : {QDate(2002, 2, 2), QDate(2025, 2, 28)}) {
        double best = 1e300;
        QList<ReminderNotice> notices;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            notices = RunReminderChecks(db, day, true);
            best = std::min(best, seconds(timer));
        }
        int found = 0;
        for (const ReminderNotice &notice : notices)
            found += notice.contactsFound;
        const QString birthdays = BirthdayStatement(day).withValues();
        const QString custom = CustomDateStatement(LoadWakeDefinitions(db).constFirst(), day).withValues();
        const double shellBoth = shell.net(birthdays + QStringLiteral(";\n") + custom);
        std::printf("%s: both checks %.3f s (goal < 1 s), %d contacts found in %lld popups; "
                    "sqlcipher shell, the same two statements: %.3f s -> %.2f x\n",
                    qPrintable(day.toString(Qt::ISODate)), best, found, qlonglong(notices.size()), shellBoth,
                    best / std::max(shellBoth, 1e-9));
    }
    return 0;
}
