// Numbers read from and written as text, with the rules of std::from_chars / std::to_chars in
// their general format: the whole text is the number (no space, no '+', no hex), and a number is
// written in the shortest form that reads back the same. The standard library's own functions
// are used where it has them for floating point; the portable ones beside them (libc++ before 17,
// the browser build's, has none) give the same results.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The number that is the whole of `text`; false, leaving `out` alone, when it is not one. Out of
// range (1e999) is not a number either; "inf" and "nan" are, as for std::from_chars.
bool parseNumber(std::string_view text, double& out);
bool parseNumber(std::string_view text, float& out);

// The shortest text that parseNumber reads back as the same value ("12.5", "10", "1e+10").
std::string shortestText(float value);
std::string shortestText(double value);

namespace portable {
bool parseNumber(std::string_view text, double& out);
bool parseNumber(std::string_view text, float& out);
std::string shortestText(float value);
std::string shortestText(double value);
}  // namespace portable

}  // namespace rt
