#pragma once

#include <QString>

// The values of the session, held for the whole run and read everywhere
// (windows, the send pipeline, moyun-cli).
namespace Session {

inline QString LoginName;     // account name of the session
inline QString LoginPassword; // as typed; kept only in memory, never stored or logged
inline bool IsOnline = false; // logged in to the gateway; false in offline use

// Account values from the gateway's answers.
inline qint64 BalancePoints = 0;   // balance x 100; one message page costs 10 points
inline qint32 MobilePageChars = 0; // characters of one message page
inline qint32 LongSmsMaxChars = 0; // longest long message, in characters
inline qint32 LongSmsFeeChars = 0; // characters billed as one message in long-message mode
inline QString AgentInfo;          // service provider text, at most AgentInfoMaxChars
inline QString UpdateUrl;          // update manifest address, at most UpdateUrlMaxChars

inline QString ClientVersion;   // installed version (systemv.dll)
inline QString CurrentViewName; // contact display view in use
inline bool BirthdayRemindOn = true;

inline constexpr int AgentInfoMaxChars = 120;
inline constexpr int UpdateUrlMaxChars = 160;

// Offline, with no account values: the state at start.
void ResetAccountValues();

// Set the two texts cut to their limits.
void SetAgentInfo(const QString &text);
void SetUpdateUrl(const QString &text);

} // namespace Session
