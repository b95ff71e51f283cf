// A writer for the crash tests: opens the program's database as the program
// does and commits one contact per transaction, printing the number of rows
// committed after each commit, until it is killed.

#include "app/AppDatabase.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppDatabase database;
    QString error;
    if (!database.open(&error)) {
        std::fprintf(stderr, "db_writer: %s\n", qPrintable(error));
        return 1;
    }
    Database &db = database.connection();
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone, Remark) VALUES (?, ?, ?)"));
    const QString remark(300, QLatin1Char('w'));
    for (int i = 1; i <= 1000000; ++i) {
        insert.bind(1, QStringLiteral("写"))
            .bind(2, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')))
            .bind(3, remark);
        insert.exec();
        insert.reset();
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
