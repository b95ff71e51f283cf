#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Makes sure one user runs one instance. The first instance listens on a
// local socket named after the program's GUID and the user; a later instance
// connects to it, asks it to come to the front, and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // True when this process is the first instance (or when the guard cannot
    // work, in which case every instance runs). False when another instance
    // runs: it has been asked to come to the front.
    bool claim();

signals:
    // A later instance asked this one to restore its window and raise the
    // dialog it shows.
    void activationRequested();

private:
    bool askRunningInstance();
    void onNewConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
