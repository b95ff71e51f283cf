#pragma once

#include <QStringView>

// Which mobile numbers are mobile numbers. China's numbering plan keeps
// opening new mobile prefixes (145, 166, 17x, 19x, ...); the current plan
// comes from libphonenumber's metadata for region CN. The plan of 2010 is
// the program's first list of 27 prefixes, kept for services that still
// refuse the newer ones: "[SysOption] NumberPlan=2010" in Config.ini.
enum class NumberPlan {
    Current,
    Plan2010,
};

// The plan of the run: read from Config.ini on first use, then kept.
NumberPlan ActiveNumberPlan();
// Replaces the plan of the run (tests; a program that reads it elsewhere).
void SetActiveNumberPlan(NumberPlan plan);
// The plan Config.ini asks for now: "2010" is the plan of 2010, empty or
// "current" the current one; anything else is the current plan, with a line
// in the debug output.
NumberPlan ConfiguredNumberPlan();
NumberPlan ParseNumberPlan(const QString &text);

// True when the text is 11 digits forming a mobile number of region CN under
// the current plan.
bool IsCurrentPlanMobile(QStringView text);
