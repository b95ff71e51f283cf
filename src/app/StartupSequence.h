#pragma once

#include "gateway/ExchangeThread.h"

#include <QString>

#include <stdexcept>

class TBCS_API;

// The account values the start-up sequence and the balance query keep for
// the run; every send window reads them.
struct AccountValues {
    qint64 BalancePoints = 0;   // balance x 100; a message page costs 10
    qint32 MobilePageChars = 0; // characters of one mobile page; 0: the service sets none
    qint32 LongSmsMaxChars = 0; // longest long message; 0: no long messages
    qint32 LongSmsFeeChars = 0; // characters of a long message billed as one message
    QString AgentInfo;          // the service agent's text
    QString UpdateUrl;          // address of the update manifest
};

// The account line of the main window: "账户：%s   余额：%d点   %s".
QString FormatAccountLine(const QString &loginName, qint64 balancePoints, const QString &agentInfo);

// The user panel of the status bar: "当前登录用户：" + the account while
// logged in, "脱机使用" while working offline (nobody is logged in then).
QString LoginPanelText(bool online, const QString &loginName);

// A balance text that does not convert to points (more than two decimals,
// not a number). It is not a failed exchange: it escapes the balance
// handlers and reaches the program's error report.
class BalanceConversionError : public std::runtime_error
{
public:
    explicit BalanceConversionError(const QString &balanceText);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What the main window is told while the sequence runs.
class StartupSequenceListener
{
public:
    virtual ~StartupSequenceListener() = default;
    // The progress text of the status panel; empty clears it.
    virtual void statusText(const QString &text) = 0;
    // A query whose exchange failed: its error text, shown as a warning.
    virtual void queryFailed(const QString &errorText) = 0;
    // Version state 3: the notice, shown as a warning captioned "系统提示".
    virtual void manualUpgradeNotice(const QString &text) = 0;
    // Version state 2 with an update address: runs the updater; true when it
    // completed. Returns false when no updater is available.
    virtual bool runUpdater(const QString &updateUrl) = 0;
};

struct StartupSequenceOutcome {
    int versionState = 0;        // of an answered version query, else 0
    bool updaterStarted = false; // state 2 with an update address
    bool updaterCompleted = false;
};

namespace StartupTexts {
inline constexpr const char *Updating = "墨云正在更新信息，请稍后...";
inline constexpr const char *QueryingBalance = "正在查询余额...";
inline constexpr const char *QueryingAgent = "正在获取服务商信息...";
inline constexpr const char *QueryingFee = "正在获取记费信息...";
inline constexpr const char *QueryingLongSms = "正在获取长信信息...";
inline constexpr const char *CheckingUpdate = "正在检测更新...";
inline constexpr const char *QueryingVersion = "正在获取版本信息...";
inline constexpr const char *VersionLatest = "当前版本已是最新...";
inline constexpr const char *VersionUpgrade = "版本需要升级,正在启动自动更新...";
inline constexpr const char *UpdateDone = "系统更新完成！";
inline constexpr const char *VersionManual =
    "已经有新的软件版本发布，但现使用版本不支持自动升级！请联系服务商或网站下载最新版本！";
inline constexpr const char *VersionUnknown = "本版本为未知版本，具体联系服务商！";
} // namespace StartupTexts

// The account queries that follow every login: the balance, agent, fee and
// long-message queries in that order, each failing on its own. Offline,
// nothing is sent and the result is false. Values of a query whose Result is
// not 0 stay as they were. Raises BalanceConversionError when an accepted
// balance does not convert. Each exchange runs through runExchange (a
// window's, so the window goes on meanwhile); the listener is always called
// on the calling thread.
bool RunAccountQueries(TBCS_API &api, bool isOnline, const QString &loginName, const QString &loginPassword,
                       AccountValues &values, StartupSequenceListener &listener,
                       const ExchangeRunner &runExchange = {});

// The version check after the account queries: the version query with the
// installed version, and what its state asks for.
StartupSequenceOutcome RunVersionCheck(TBCS_API &api, const QString &loginName, const QString &loginPassword,
                                       const QString &clientVersion, AccountValues &values,
                                       StartupSequenceListener &listener, const ExchangeRunner &runExchange = {});

// The balance query of "余额查询": true when the gateway answered with
// Result 0 and BalancePoints was replaced. A failed exchange gives false and
// its error text in *errorText. Raises BalanceConversionError.
bool QueryBalancePoints(TBCS_API &api, const QString &loginName, const QString &loginPassword, AccountValues &values,
                        QString *errorText, const ExchangeRunner &runExchange = {});
