// moyun-makedb: writes the shipped database of the build from the schema
// source, keyed with the database password of the build.
//
//   moyun-makedb OUTPUT tables.sql seed.sql

#include "BuildSettings.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

QString readText(const QString &file, bool *ok)
{
    QFile in(file);
    *ok = in.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(in.readAll()) : QString();
}

int failWith(const QString &message)
{
    std::fprintf(stderr, "moyun-makedb: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return failWith(QStringLiteral("usage: moyun-makedb OUTPUT tables.sql seed.sql"));
    const QString output = args.at(1);
    const QString partial = output + QStringLiteral(".partial");
    QFile::remove(partial);

    QString script;
    for (int i = 2; i < 4; ++i) {
        bool ok = false;
        script += readText(args.at(i), &ok) + QLatin1Char('\n');
        if (!ok)
            return failWith(QStringLiteral("cannot read ") + args.at(i));
    }

    {
        Database db;
        QString error;
        if (!db.open(partial, QByteArray(BuildSettings::DatabasePassword), Database::OpenMode::CreateIfMissing, &error))
            return failWith(error);
        try {
            Transaction transaction(db);
            db.exec(script);
            transaction.commit();
            // Shipped in the program's journal mode, so the first open leaves
            // the file as it is.
            db.useWriteAheadLog();
        } catch (const DbError &e) {
            db.close();
            QFile::remove(partial);
            return failWith(e.message());
        }
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output))
        return failWith(QStringLiteral("cannot write ") + output);
    return 0;
}
