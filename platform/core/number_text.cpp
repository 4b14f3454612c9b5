#include "platform/core/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace rt {

namespace portable {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool equalsNoCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The decimal grammar of from_chars' general format: -?(d+(.d*)?|.d+)([eE][+-]?d+)?, where an
// exponent without digits is not part of the number (so not of a whole-text one either).
bool isDecimal(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

// inf, infinity and nan (any case, with an optional '-'), as from_chars reads them; nan may
// carry a parenthesised payload, which is not kept.
template <typename T>
bool special(std::string_view t, T& out) {
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  T value;
  if (equalsNoCase(t, "inf") || equalsNoCase(t, "infinity")) {
    value = HUGE_VAL;
  } else if (t.size() >= 3 && equalsNoCase(t.substr(0, 3), "nan")) {
    std::string_view rest = t.substr(3);
    if (!rest.empty()) {
      if (rest.front() != '(' || rest.back() != ')') return false;
      for (char c : rest.substr(1, rest.size() - 2))
        if (!isDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '_')
          return false;
    }
    value = NAN;
  } else {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// strtod and strtof round correctly; the text is checked first, so their leniencies (space, '+',
// hex) never apply. Numbers are written with '.', whatever the locale: the game sets none.
template <typename T, typename Convert>
bool parse(std::string_view text, T& out, Convert convert) {
  if (special(text, out)) return true;
  if (!isDecimal(text)) return false;
  const std::string copy(text);
  errno = 0;
  char* stop = nullptr;
  const T value = convert(copy.c_str(), &stop);
  if (stop != copy.c_str() + copy.size()) return false;
  // Out of range is an error for from_chars: too large, or too small for anything but zero. A
  // denormal is a number (strtod says ERANGE for it all the same).
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return false;
  out = value;
  return true;
}

// The shortest decimal digits that read back as `value`, and the power of ten of the first one.
template <typename T>
void shortestDigits(T value, std::string& digits, int& exponent) {
  constexpr int kMostDigits = std::is_same_v<T, float> ? 9 : 17;
  char buffer[64];
  for (int precision = 1; precision <= kMostDigits; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    T back = 0;
    if constexpr (std::is_same_v<T, float>) {
      back = std::strtof(buffer, nullptr);
    } else {
      back = std::strtod(buffer, nullptr);
    }
    if (back == value) break;
  }
  // buffer is d[.ddd]e±XX
  const std::string text(buffer);
  const size_t e = text.find('e');
  digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (isDigit(text[i])) digits += text[i];
  exponent = std::atoi(text.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <typename T>
std::string shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  std::string digits;
  int exponent = 0;
  shortestDigits(std::fabs(value), digits, exponent);
  const int count = static_cast<int>(digits.size());

  std::string scientific(1, digits[0]);
  if (count > 1) {
    scientific += '.';
    scientific.append(digits, 1, std::string::npos);
  }
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += power;

  std::string fixed;
  if (exponent >= 0) {
    if (count <= exponent + 1) {
      // A whole number wider than its shortest digits is written exactly, as to_chars does
      // (3e10f is "30000001024"): the same width as the digits padded with zeros.
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
      fixed = whole;
    } else {
      const size_t point = static_cast<size_t>(exponent + 1);
      fixed.assign(digits, 0, point);
      fixed += '.';
      fixed.append(digits, point, std::string::npos);
    }
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  // As to_chars: the shorter of the two, the plain one on a tie.
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  return parse(text, out, std::strtod);
}
bool parseNumber(std::string_view text, float& out) {
  return parse(text, out, std::strtof);
}
std::string shortestText(float value) {
  return shortest(value);
}
std::string shortestText(double value) {
  return shortest(value);
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

namespace {

template <typename T>
bool parseStandard(std::string_view text, T& out) {
  T value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || stop != end) return false;
  out = value;
  return true;
}

template <typename T>
std::string shortestStandard(T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  return parseStandard(text, out);
}
bool parseNumber(std::string_view text, float& out) {
  return parseStandard(text, out);
}
std::string shortestText(float value) {
  return shortestStandard(value);
}
std::string shortestText(double value) {
  return shortestStandard(value);
}

#else

bool parseNumber(std::string_view text, double& out) {
  return portable::parseNumber(text, out);
}
bool parseNumber(std::string_view text, float& out) {
  return portable::parseNumber(text, out);
}
std::string shortestText(float value) {
  return portable::shortestText(value);
}
std::string shortestText(double value) {
  return portable::shortestText(value);
}

#endif

}  // namespace rt
