#include "gateway/ResultCodes.h"

namespace {

struct Entry {
    int code;
    const char *text;
    ResultMessageKind kind;
};

constexpr Entry kResults[] = {
    {0, "成功", ResultMessageKind::Information},
    {1, "通讯失败", ResultMessageKind::Warning},
    {100, "系统异常", ResultMessageKind::Warning},
    {101, "消息结构错 参数错误", ResultMessageKind::Warning},
    {102, "用户名或密码错误", ResultMessageKind::Warning},
    {103, "提交短信余额不足", ResultMessageKind::Warning},
    {104, "提交短信帐户计费失败", ResultMessageKind::Warning},
    {105, "提交短信号码数目和解析数目不一致", ResultMessageKind::Warning},
    {110, "帐户状态异常", ResultMessageKind::Warning},
    {200, "网络通信异常", ResultMessageKind::Warning},
};

} // namespace

std::optional<ResultMessage> ResultMessageFor(int code)
{
    for (const Entry &entry : kResults)
        if (entry.code == code)
            return ResultMessage{QString::fromUtf8(entry.text), entry.kind};
    return std::nullopt;
}
