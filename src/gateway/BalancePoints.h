#pragma once

#include <QString>

#include <optional>

// Balance points from the gateway's balance text: the decimal value times
// 100 as a whole number (0.29 gives 29, 1500 gives 150000). Nothing when the
// text is not a number, when it has more than two decimals (12.345 leaves a
// fraction) or when the points do not fit in 32 bits: the caller reports
// these as a conversion error.
std::optional<qint32> BalancePointsFromText(const QString &balanceText);
