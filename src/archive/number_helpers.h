// Numeric helpers: the engine's numbers as the program reads and rounds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly::mFuncs {

// x truncated toward zero to a signed 32-bit integer (-2.7 gives -2). Values beyond the range
// are limited to it; NaN gives 0.
std::int32_t FixToLong(double x);

// high * 256 + low read as a signed 16-bit number (FF, FE gives -2). A little-endian field at
// position k is passed as (byte k + 1, byte k).
std::int32_t HexPairToInt(std::uint8_t high, std::uint8_t low);

// x rounded to the nearest whole number, a half going to the even neighbour (7.5 gives 8, 6.5
// gives 6, -2.5 gives -2).
double RoundHalfEven(double x);

// The number check for typed numbers: apart from blanks at either end, an optional sign, decimal
// digits with at most one decimal point among them (at least one digit), then an optional
// exponent (E or e and a whole number). Returns the value, or nothing when the text is not a
// number. A number too large for a double comes back as an infinity.
std::optional<double> ParseNumber(std::string_view text);

// A typed number as a whole signed 32-bit number: checked, rounded half to even, and refused when
// it does not fit.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace tessaly::mFuncs
