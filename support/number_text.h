// The text of a number as the scripts see it: exactly what printf's "%.16g"
// gives (at most 16 significant digits, trailing zeros dropped, exponent form
// for very large and very small magnitudes), but without printf's cost. Lua's
// tostring and .., and Pov:write, all turn numbers into text through it, so
// that a script's numbers and the export's agree.
#pragma once

#include <stdint.h>

// Room for the longest text ("-1.234567890123456e-308") and its terminator.
constexpr int NUMBER_TEXT_SIZE = 32;

// Writes the text of value and a terminating zero into text, which holds at
// least NUMBER_TEXT_SIZE bytes (any of which it may use as scratch); returns
// the length of the text.
int number_to_text(char *text, double value);
// The same for the double whose eight bytes are bits: no floating-point
// register on the way (the caller copies a stored number's bytes).
int number_bits_to_text(char *text, uint64_t bits);
