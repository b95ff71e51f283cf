#include "app/BoxGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kBoxes = 5;
// Each box's region holds its holder: "pid<TAB>program<TAB>command".
constexpr off_t kRegion = 256;

struct flock regionOf(int box, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(box) * kRegion;
    lock.l_len = kRegion;
    return lock;
}

QByteArray holderText(const QString &command)
{
    QByteArray text = QByteArray::number(qint64(::getpid())) + '\t' +
                      QCoreApplication::applicationName().toUtf8().left(64) + '\t' + command.toUtf8().left(128);
    text.resize(kRegion, '\0');
    return text;
}

// What the holder of a box wrote; empty when nothing is readable.
QStringList readHolder(int fd, int box)
{
    QByteArray text(kRegion, '\0');
    if (::pread(fd, text.data(), size_t(kRegion), off_t(box) * kRegion) <= 0)
        return {};
    const int end = int(text.indexOf('\0'));
    const QStringList parts = QString::fromUtf8(text.left(end < 0 ? text.size() : end)).split(QLatin1Char('\t'));
    return parts.size() == 3 ? parts : QStringList();
}

// The commands of the claims this process holds, by their descriptions.
struct HeldHere {
    std::mutex mutex;
    std::vector<std::pair<int, QString>> claims;
};
HeldHere &heldHere()
{
    static HeldHere held;
    return held;
}
void noteHeld(int fd, const QString &command)
{
    HeldHere &held = heldHere();
    const std::lock_guard<std::mutex> lock(held.mutex);
    held.claims.emplace_back(fd, command);
}
void forgetHeld(int fd)
{
    HeldHere &held = heldHere();
    const std::lock_guard<std::mutex> lock(held.mutex);
    held.claims.erase(std::remove_if(held.claims.begin(), held.claims.end(),
                                     [fd](const std::pair<int, QString> &claim) { return claim.first == fd; }),
                      held.claims.end());
}

QString busyText(const QString &command, const QStringList &holder)
{
    const QString wanted = QStringLiteral("“") + command + QStringLiteral("”要等");
    const QString rest = QStringLiteral("结束后才能进行，请稍后再试。");
    if (holder.isEmpty())
        return wanted + QStringLiteral("另一个改动短信箱的操作") + rest;
    const QString running = QStringLiteral("“") + holder.at(2) + QStringLiteral("”");
    if (holder.at(0) == QString::number(qint64(::getpid())))
        return wanted + running + rest;
    const QString program = holder.at(1).isEmpty() ? QStringLiteral("?") : holder.at(1);
    return wanted + QStringLiteral("另一个程序（") + program + QStringLiteral("）的") + running + rest;
}

int openClaimFile(const QString &databaseFile, QString *refusal)
{
    const QByteArray path = QFile::encodeName(BoxClaimFile(databaseFile));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *refusal = QStringLiteral("无法打开 ") + BoxClaimFile(databaseFile) + QStringLiteral("：") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

} // namespace

QString BoxClaimFile(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".boxes");
}

BoxClaim::BoxClaim(BoxClaim &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_boxes(std::exchange(other.m_boxes, 0)),
      m_shared(std::exchange(other.m_shared, false)), m_held(std::exchange(other.m_held, false)),
      m_refusal(std::move(other.m_refusal))
{}

BoxClaim &BoxClaim::operator=(BoxClaim &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_boxes = std::exchange(other.m_boxes, 0);
        m_shared = std::exchange(other.m_shared, false);
        m_held = std::exchange(other.m_held, false);
        m_refusal = std::move(other.m_refusal);
    }
    return *this;
}

BoxClaim::~BoxClaim()
{
    release();
}

void BoxClaim::release()
{
    if (m_fd >= 0) {
        // The regions say nothing of a holder that is gone (a shared region
        // may still have other holders).
        const QByteArray empty(kRegion, '\0');
        for (int box = 0; box < kBoxes && !m_shared; ++box)
            if (m_boxes & (1u << box))
                ::pwrite(m_fd, empty.constData(), size_t(kRegion), off_t(box) * kRegion);
        forgetHeld(m_fd);
        ::close(m_fd);
    }
    m_fd = -1;
    m_boxes = 0;
    m_shared = false;
    m_held = false;
}

BoxClaim BoxClaim::take(const QString &databaseFile, BoxSet boxes, const QString &command, Mode mode)
{
    BoxClaim claim;
    if (databaseFile.isEmpty() || databaseFile == QLatin1String(":memory:")) {
        claim.m_held = true;
        return claim;
    }
    const int fd = openClaimFile(databaseFile, &claim.m_refusal);
    if (fd < 0)
        return claim;
    for (int box = 0; box < kBoxes; ++box) {
        if (!(boxes & (1u << box)))
            continue;
        struct flock lock = regionOf(box, mode == Mode::Shared ? F_RDLCK : F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            claim.m_refusal = busyText(command, readHolder(fd, box));
            ::close(fd); // gives back the regions taken so far
            return claim;
        }
    }
    const QByteArray holder = holderText(command);
    for (int box = 0; box < kBoxes; ++box)
        if (boxes & (1u << box))
            ::pwrite(fd, holder.constData(), size_t(kRegion), off_t(box) * kRegion);
    noteHeld(fd, command);
    claim.m_fd = fd;
    claim.m_boxes = boxes & kAllBoxes;
    claim.m_shared = mode == Mode::Shared;
    claim.m_held = true;
    return claim;
}

QString BoxesBusyText(const QString &databaseFile, BoxSet boxes, const QString &command, BoxClaim::Mode mode)
{
    const BoxClaim probe = BoxClaim::take(databaseFile, boxes, command, mode);
    return probe.held() ? QString() : probe.refusal();
}

QString ClaimsOfThisProcessText(const QString &command)
{
    HeldHere &held = heldHere();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (held.claims.empty())
        return {};
    return busyText(command, {QString::number(qint64(::getpid())), QString(), held.claims.front().second});
}
