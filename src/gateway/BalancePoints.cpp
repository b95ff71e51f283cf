#include "gateway/BalancePoints.h"

#include <QLocale>

#include <cmath>

std::optional<qint64> BalancePointsFromText(const QString &balanceText)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(balanceText.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Rounded to 15 significant digits, as a decimal text, so that the
    // binary error of 0.29 * 100 (28.999...) disappears while a real third
    // decimal stays a fraction, which is no whole number.
    const QString points = QString::number(value * 100.0, 'g', 15);
    const qint64 result = points.toLongLong(&ok);
    // Beyond 15 digits the decimal text is no longer the gateway's amount.
    constexpr qint64 kExactLimit = 999'999'999'999'999;
    if (!ok || result > kExactLimit || result < -kExactLimit)
        return std::nullopt;
    return result;
}
