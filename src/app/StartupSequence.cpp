#include "app/StartupSequence.h"

#include "gateway/BCS_API.h"
#include "gateway/BalancePoints.h"

QString FormatAccountLine(const QString &loginName, qint64 balancePoints, const QString &agentInfo)
{
    // One pass over the format: a percent sign in a value stays as it is.
    return QStringLiteral("账户：%1   余额：%2点   %3").arg(loginName, QString::number(balancePoints), agentInfo);
}

QString LoginPanelText(bool online, const QString &loginName)
{
    return online ? QStringLiteral("当前登录用户：") + loginName : QStringLiteral("脱机使用");
}

BalanceConversionError::BalanceConversionError(const QString &balanceText)
    : std::runtime_error("balance text does not convert"),
      m_message(QStringLiteral("“%1”不是有效的余额").arg(balanceText))
{}

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs one query; a failed exchange is reported and the sequence goes on.
template<typename Query>
void runQuery(StartupSequenceListener &listener, const char *status, Query query)
{
    listener.statusText(text(status));
    try {
        query();
    } catch (const EBCS_Error &error) {
        listener.queryFailed(error.Message());
    }
}

void takeBalance(const TQueryBalanceResponse &response, AccountValues &values)
{
    if (response.Result != 0)
        return;
    const auto points = BalancePointsFromText(response.BalanceText);
    if (!points)
        throw BalanceConversionError(response.BalanceText);
    values.BalancePoints = *points;
}

} // namespace

bool RunAccountQueries(TBCS_API &api, bool isOnline, const QString &loginName, const QString &loginPassword,
                       AccountValues &values, StartupSequenceListener &listener, const ExchangeRunner &runExchange)
{
    if (!isOnline)
        return false;
    listener.statusText(text(StartupTexts::Updating));

    runQuery(listener, StartupTexts::QueryingBalance, [&] {
        TQueryBalanceResponse response;
        RunExchange(runExchange, [&] { api.QueryBalance(loginName, loginPassword, response); });
        takeBalance(response, values);
    });
    runQuery(listener, StartupTexts::QueryingAgent, [&] {
        TTagentInfoResponse response;
        RunExchange(runExchange, [&] { api.GetTagentInfo(loginName, loginPassword, response); });
        if (response.Result == 0)
            values.AgentInfo = response.AgentInfo;
    });
    runQuery(listener, StartupTexts::QueryingFee, [&] {
        TSMSFeeInfoResponse response;
        RunExchange(runExchange, [&] { api.GetSMSFeeInfo(loginName, loginPassword, response); });
        if (response.Result == 0)
            values.MobilePageChars = response.MobilePageChars;
    });
    runQuery(listener, StartupTexts::QueryingLongSms, [&] {
        TLongSmsInfoResponse response;
        RunExchange(runExchange, [&] { api.getLONGSMSINFO(loginName, loginPassword, response); });
        if (response.Result == 0) {
            values.LongSmsMaxChars = response.LongSmsMaxChars;
            values.LongSmsFeeChars = response.LongSmsFeeChars;
        }
    });
    return true;
}

StartupSequenceOutcome RunVersionCheck(TBCS_API &api, const QString &loginName, const QString &loginPassword,
                                       const QString &clientVersion, AccountValues &values,
                                       StartupSequenceListener &listener, const ExchangeRunner &runExchange)
{
    StartupSequenceOutcome outcome;
    listener.statusText(text(StartupTexts::CheckingUpdate));
    TClientNewVersInfoResponse version;
    runQuery(listener, StartupTexts::QueryingVersion, [&] {
        RunExchange(runExchange, [&] { api.GetClientNewVersInfo(loginName, loginPassword, clientVersion, version); });
    });
    if (version.Result == 0) {
        values.UpdateUrl = version.UpdateUrl;
        outcome.versionState = version.VersionState;
        switch (version.VersionState) {
        case 1:
            listener.statusText(text(StartupTexts::VersionLatest));
            break;
        case 2:
            listener.statusText(text(StartupTexts::VersionUpgrade));
            if (!values.UpdateUrl.isEmpty()) {
                outcome.updaterStarted = true;
                outcome.updaterCompleted = listener.runUpdater(values.UpdateUrl);
                if (outcome.updaterCompleted)
                    listener.statusText(text(StartupTexts::UpdateDone));
            }
            break;
        case 3:
            listener.manualUpgradeNotice(text(StartupTexts::VersionManual));
            break;
        case 4:
            listener.statusText(text(StartupTexts::VersionUnknown));
            break;
        default:
            break;
        }
    }
    return outcome;
}

bool QueryBalancePoints(TBCS_API &api, const QString &loginName, const QString &loginPassword, AccountValues &values,
                        QString *errorText, const ExchangeRunner &runExchange)
{
    TQueryBalanceResponse response;
    try {
        RunExchange(runExchange, [&] { api.QueryBalance(loginName, loginPassword, response); });
    } catch (const EBCS_Error &error) {
        if (errorText)
            *errorText = error.Message();
        return false;
    }
    takeBalance(response, values);
    return response.Result == 0;
}
