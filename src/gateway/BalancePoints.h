#pragma once

#include <QString>

#include <optional>

// Balance points from the gateway's balance text: the decimal value times
// 100 as a whole number (0.29 gives 29, 1500 gives 150000, 21474836.48 gives
// 2147483648). Nothing when the text is not a number, when it has more than
// two decimals (12.345 leaves a fraction) or when the points lie beyond the
// 15 digits a double holds exactly: the caller reports these as a conversion
// error.
std::optional<qint64> BalancePointsFromText(const QString &balanceText);
