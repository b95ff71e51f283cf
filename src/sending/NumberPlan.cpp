#include "sending/NumberPlan.h"

#include "platform/ConfigKeys.h"

#include <QDebug>
#include <QRegularExpression>

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <atomic>
#include <string>

// libphonenumber's compiled-in metadata, exported by its shared library but
// not declared in an installed header.
namespace i18n::phonenumbers {
int metadata_size();
const void *metadata_get();
} // namespace i18n::phonenumbers

namespace {

namespace pn = i18n::phonenumbers;

std::atomic<int> g_plan{-1};

// The mobile pattern of region CN, compiled once. Asking the library for each
// number's type costs about 20 µs, too much for a file of a million numbers;
// the pattern itself answers in well under one. When the metadata cannot be
// read, the library is asked number by number.
class CnMobilePattern
{
public:
    CnMobilePattern()
    {
        pn::PhoneMetadataCollection collection;
        if (!collection.ParseFromArray(pn::metadata_get(), pn::metadata_size()))
            return;
        for (const pn::PhoneMetadata &region : collection.metadata()) {
            if (region.id() != "CN")
                continue;
            m_pattern.setPattern(
                QRegularExpression::anchoredPattern(QString::fromStdString(region.mobile().national_number_pattern())));
            m_pattern.optimize();
            m_ready = m_pattern.isValid() && !m_pattern.pattern().isEmpty();
        }
        if (!m_ready)
            qDebug() << "number plan: no mobile pattern for CN in libphonenumber's metadata; asking it per number";
    }

    bool matches(QStringView digits) const
    {
        if (m_ready)
            return m_pattern.match(digits).hasMatch();
        pn::PhoneNumber number;
        number.set_country_code(86);
        number.set_national_number(digits.toULongLong());
        const auto type = pn::PhoneNumberUtil::GetInstance()->GetNumberType(number);
        return type == pn::PhoneNumberUtil::MOBILE || type == pn::PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
    }

private:
    QRegularExpression m_pattern;
    bool m_ready = false;
};

bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

NumberPlan ParseNumberPlan(const QString &text)
{
    const QString value = text.trimmed();
    if (value == QLatin1String("2010"))
        return NumberPlan::Plan2010;
    if (!value.isEmpty() && value.compare(QLatin1String("current"), Qt::CaseInsensitive) != 0)
        qDebug() << "Config.ini: NumberPlan" << value << "is not a known plan; using the current one";
    return NumberPlan::Current;
}

NumberPlan ConfiguredNumberPlan()
{
    return ParseNumberPlan(Config::text(ConfigKey::NumberPlan));
}

NumberPlan ActiveNumberPlan()
{
    int plan = g_plan.load(std::memory_order_acquire);
    if (plan < 0) {
        plan = int(ConfiguredNumberPlan());
        g_plan.store(plan, std::memory_order_release);
    }
    return NumberPlan(plan);
}

void SetActiveNumberPlan(NumberPlan plan)
{
    g_plan.store(int(plan), std::memory_order_release);
}

bool IsCurrentPlanMobile(QStringView text)
{
    static const CnMobilePattern pattern;
    return text.size() == 11 && allDigits(text) && pattern.matches(text);
}
