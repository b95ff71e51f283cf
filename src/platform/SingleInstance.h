#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Makes sure one user runs one instance on one program folder. The first
// instance listens on a local socket in the user's runtime folder, named
// after the program's GUID and the program folder; a later instance connects
// to it, asks it to come to the front, and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name for this user and program folder (AppPath).
    static QString defaultName();
    // Where the socket and its lock live: $XDG_RUNTIME_DIR when it is a folder
    // of this user, else /tmp/moyun-runtime-<uid>, created for this user alone. Never
    // the temporary folder ($TMPDIR), which differs between two starts of the
    // same program. Empty when neither can be used: the guard is then inactive.
    static QString guardFolder();
    // The socket's full path; empty when the guard is inactive.
    QString socketPath() const;

    // True when this process is the first instance (or when the guard cannot
    // work, in which case every instance runs). False when another instance
    // runs: it has been asked to come to the front.
    bool claim();

signals:
    // A later instance asked this one to restore its window and raise the
    // dialog it shows.
    void activationRequested();

private:
    bool askRunningInstance(const QString &path);
    void onNewConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
