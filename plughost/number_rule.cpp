// The number field's rules.
#include "number_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int MAX_DECIMALS = 15;
}

int CNumberRule::Decimals(const ControlInfoRecord &info)
{
    return info.decimals < 0 ? 0 : info.decimals > MAX_DECIMALS ? MAX_DECIMALS : info.decimals;
}

double CNumberRule::Kept(const ControlInfoRecord &info, double value)
{
    if (info.maximum >= info.minimum) value = value < info.minimum ? info.minimum : value > info.maximum ? info.maximum : value;
    double scale = 1;
    for (int i = 0; i < Decimals(info); ++i) scale *= 10;
    // A number this large has no digits after the point to round away, and
    // scaling it would overflow to infinity: it is kept as it is.
    const double scaled = value * scale;
    return std::isfinite(scaled) ? std::round(scaled) / scale : value;
}

bool CNumberRule::Moved(double typed, double kept)
{
    // The tolerance grows with the typed value: 1e-9 up to a size of 1, and 1e-6 for 1000.
    return std::fabs(kept - typed) > 1e-9 * std::max(1.0, std::fabs(typed));
}

std::string CNumberRule::Text(double value, int decimals)
{
    // The largest double has 309 digits before the point.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
