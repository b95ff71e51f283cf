#include "platform/SingleInstance.h"

#include "BuildSettings.h"
#include "platform/AppPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kConnectTimeoutMs = 1000;

// A folder that is really this user's: no symbolic link, owned by the user,
// and, when private is asked, closed to everybody else.
bool isFolderOfThisUser(const QString &folder, bool closedToOthers)
{
    struct stat info {};
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    return !closedToOthers || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// A listener that is not this user's (a folder another user could write
// to) is no instance of ours.
bool listenerIsThisUser(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == getuid();
}
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    // Socket paths are short (108 bytes): the key is a digest of the GUID,
    // the user and the program folder.
    const QString folder = QDir(AppPath()).canonicalPath();
    const QByteArray key = QByteArray(BuildSettings::InstanceGuid) + '\n' + QByteArray::number(getuid()) + '\n' +
                           QFile::encodeName(folder.isEmpty() ? AppPath() : folder);
    return QStringLiteral("moyun-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

QString SingleInstance::guardFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isFolderOfThisUser(runtime, false))
        return QDir::cleanPath(runtime);
    const QString fallback = QStringLiteral("/tmp/moyun-runtime-%1").arg(getuid());
    mkdir(QFile::encodeName(fallback).constData(), S_IRWXU); // an existing one is checked below
    if (isFolderOfThisUser(fallback, true))
        return fallback;
    qWarning("single-instance guard inactive: %s is not a private folder of this user", qPrintable(fallback));
    return QString();
}

QString SingleInstance::socketPath() const
{
    const QString folder = guardFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + m_name;
}

bool SingleInstance::claim()
{
    const QString path = socketPath();
    if (path.isEmpty())
        return true;
    // The lock keeps two instances that start together from both listening.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return true;
    if (askRunningInstance(path))
        return false;
    QLocalServer::removeServer(path); // left behind by an instance that crashed
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(path))
        qWarning("single-instance guard inactive: %s", qPrintable(m_server->errorString()));
    return true;
}

bool SingleInstance::askRunningInstance(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    if (!listenerIsThisUser(socket)) {
        qWarning("%s belongs to another user", qPrintable(socket.fullServerName()));
        return false;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kActivate.trimmed()))
                emit activationRequested();
        });
    }
}
