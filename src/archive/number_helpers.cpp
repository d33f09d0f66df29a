/*
 * Converts doubles, byte pairs and typed text to numbers, keeping no state between calls.
 * ParseWholeNumber chains the others: ParseNumber checks the text by hand before std::from_chars
 * converts it, then RoundHalfEven and a range check settle the integer.
 */
#include "archive/number_helpers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tessaly::mFuncs {

std::int32_t FixToLong(double x) {
  if (std::isnan(x)) return 0;
  double t = std::trunc(x);
  // Both limits are tested before the cast, since casting a double outside the 32-bit range is
  // undefined behaviour; infinities end here too.
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(t);
}

std::int32_t HexPairToInt(std::uint8_t high, std::uint8_t low) {
  int value = high * 256 + low;
  return value >= 0x8000 ? value - 0x10000 : value;
}

double RoundHalfEven(double x) {
  double lower = std::floor(x);
  double diff = x - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  // Only an exact half gets here: -2.5 has lower -3, which is odd, so the result is -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<double> ParseNumber(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);

  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed here and applied at the end, because std::from_chars accepts no leading
  // plus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t mantissa_start = i;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses empty text, a lone sign and a lone point, and also words such as "inf" that
  // std::from_chars would take.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    std::size_t exponent_digits = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k == exponent_digits) return std::nullopt;
    i = k;
  }
  if (i != text.size()) return std::nullopt;

  std::string_view body = text.substr(mantissa_start);
  double value = 0.0;
  auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // std::from_chars leaves value unchanged when out of range, so it is set here: 1e400 becomes
  // infinity, 1e-400 zero.
  if (error == std::errc::result_out_of_range) {
    // Either too large (an infinity) or too small (zero): tell them apart by the exponent sign.
    std::size_t e = body.find_first_of("eE");
    bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
  std::optional<double> value = ParseNumber(text);
  if (!value) return std::nullopt;
  double rounded = RoundHalfEven(*value);
  // The check follows the rounding: 2147483647.4 fits, while 2147483647.5 rounds to 2147483648 and
  // is refused, as is an infinity.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace tessaly::mFuncs
