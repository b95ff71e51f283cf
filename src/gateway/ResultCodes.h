#pragma once

#include <QString>

#include <optional>

// The gateway's result codes with the text shown for each and the kind of
// message box it is shown in. The kind numbers are those of the shared
// message box: 0 warning, 2 information.
enum class ResultMessageKind { Warning = 0, Information = 2 };

struct ResultMessage {
    QString text;
    ResultMessageKind kind;
};

// The message for a result code; nothing for a code without a text (such a
// code shows no message).
std::optional<ResultMessage> ResultMessageFor(int code);

// The communication-failure code: what a response holds after a failed exchange.
constexpr int kResultCommunicationFailure = 1;
