#pragma once

#include <QString>

// Commands that change the message boxes (a send, a resend, a receive, the
// clearing of a box, the initialisation and the restore of the database)
// claim the boxes they change for as long as they run, so that none of them
// moves or deletes rows another one is still working on (a row resent while
// its box is cleared would be charged and filed nowhere).
//
// A send claims its boxes shared: sends run beside each other (each moves
// only its own pages), never beside a command that moves or deletes rows
// of those boxes in bulk.
//
// A claim is a lock on the database file's companion file FILE + ".boxes",
// one region per box, taken on an open file description of its own: it
// excludes every other claim of the same boxes, in this process (the windows
// handle events while a command waits for the gateway) and in any other (a
// moyun-cli run beside the program). It ends with the claim object or the
// process. Each holder writes its command into its regions, so a refusal
// names what is running.

// Boxes as bits of their numbers (0 inbox ... 4 failed box).
using BoxSet = unsigned;
constexpr BoxSet kAllBoxes = 0x1f;

class BoxClaim
{
public:
    BoxClaim() = default; // holds nothing
    BoxClaim(BoxClaim &&other) noexcept;
    BoxClaim &operator=(BoxClaim &&other) noexcept;
    BoxClaim(const BoxClaim &) = delete;
    BoxClaim &operator=(const BoxClaim &) = delete;
    ~BoxClaim();

    enum class Mode { Exclusive, Shared };

    // Claims the boxes of the database file for the command (its name as the
    // user knows it, "重新发送"). A database without a file (in memory) is
    // shared with nobody: the claim always holds.
    static BoxClaim take(const QString &databaseFile, BoxSet boxes, const QString &command,
                         Mode mode = Mode::Exclusive);

    bool held() const { return m_held; }
    // Why the claim was refused, for the user: which command runs and that
    // this one has to wait for it. Empty when held.
    QString refusal() const { return m_refusal; }

    void release();

private:
    int m_fd = -1;
    BoxSet m_boxes = 0;
    bool m_shared = false;
    bool m_held = false;
    QString m_refusal;
};

// The refusal a claim of these boxes would meet now, or an empty text when
// they are free: lets a window say so before it asks its questions. The
// command's own claim still decides.
QString BoxesBusyText(const QString &databaseFile, BoxSet boxes, const QString &command,
                      BoxClaim::Mode mode = BoxClaim::Mode::Exclusive);

// The refusal for a command that must wait until no claim of this process
// is held (the exit: a resend in flight is filed first), or an empty text.
QString ClaimsOfThisProcessText(const QString &command);

// The companion file the claims lock.
QString BoxClaimFile(const QString &databaseFile);
