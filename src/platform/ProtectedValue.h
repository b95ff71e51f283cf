#pragma once

#include <QString>

// Secrets kept in Config.ini (the remembered password, the proxy password).
// A value is sealed with a key that only this user on this machine has: the
// machine's id combined with a random per-user key file (mode 0600). It is
// stored as upper-case hex of nonce + ciphertext; a value that does not open
// (damaged, or from another user or machine) reads as empty.
class ProtectedValue
{
public:
    // The store of the current user: /etc/machine-id and
    // $XDG_CONFIG_HOME/MoYun/user.key.
    static ProtectedValue forCurrentUser();

    ProtectedValue(const QString &machineIdFile, const QString &userKeyFile);

    // Empty for an empty secret; also empty, with the reason in *error, when
    // no user key could be made.
    QString protect(const QString &secret, QString *error = nullptr) const;
    QString unprotect(const QString &stored) const;

private:
    QByteArray key(bool createUserKey) const;

    QString m_machineIdFile;
    QString m_userKeyFile;
};
