#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: MOYUN_HOME points at it, and
// XDG_CONFIG_HOME too, so per-user key files never touch the real home;
// XDG_RUNTIME_DIR points at its run/ folder, so the single-instance guards of
// the programs a test starts never meet those of another test or worktree.
// With withDatabase, the shipped MoYun.mdb of the build is copied in.
class ScratchHome
{
public:
    explicit ScratchHome(bool withDatabase = true);
    ~ScratchHome();

    QString path() const;                    // with a trailing '/'
    QString file(const QString &name) const; // path() + name
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldRuntime;
};

// The full path of a program of the build (moyun, moyun-cli, ...).
QString BuiltProgram(const QString &name);
// The full path of a fixture under tests/data.
QString TestData(const QString &name);
