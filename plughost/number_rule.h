// A number field of a panel, as the modeller runs one from what
// fnGetControlInfo describes: the value it shows and the value it hands on.
#pragma once

#include <string>

#include "host_blocks.h"

class CNumberRule {
public:
    // The decimals shown, 0 to 15 whatever the plug-in said.
    static int Decimals(const ControlInfoRecord &info);
    // The value kept within the field's range (when it has one: maximum not
    // below minimum) and rounded to its decimals; a value too large to round
    // (scaling it to its decimals would overflow) is kept as it is, never
    // made infinite.
    static double Kept(const ControlInfoRecord &info, double value);
    // Whether keeping moved the value (not merely its last bits).
    static bool Moved(double typed, double kept);
    // The value as the field shows it.
    static std::string Text(double value, int decimals);
};
