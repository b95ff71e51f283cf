#pragma once

#include <QString>

// What the login dialog does with the account state the gateway gives back
// with an accepted login (result code 0).
struct AccountStateOutcome {
    bool loggedIn = false;   // the dialog closes confirmed
    bool goesOnline = false; // IsOnline becomes true; otherwise it keeps its value
    QString refusal;         // shown when the login is refused
};

namespace AccountState {
constexpr int NotActivated = 1;
constexpr int InService = 2;
constexpr int Disabled = 3;
constexpr int Invalid = 4;
} // namespace AccountState

AccountStateOutcome accountStateOutcome(int accountState);

// The remembered login of Config.ini: the login dialog fills itself from it
// and writes it back after a successful login; the system settings dialog
// carries it through unchanged.
struct LoginSettings {
    QString userName;
    bool savePassword = false;
    bool autoLogin = false;
    QString password; // the remembered password; only read while savePassword is on

    static LoginSettings load();

    // Writes DefaultUserName, SavePassWord, AutoLogin and, while savePassword
    // is on, PassWord (protected), the texts trimmed. Stops at the first write
    // that fails and says why in *error.
    bool save(QString *error = nullptr) const;
};
