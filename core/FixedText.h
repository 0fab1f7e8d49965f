#pragma once
#include <initializer_list>
#include <string>

namespace orv {

/// "(" + the values joined by `separator` + ")", each written by printf's "%f" (six decimals).
/// The text form of the maths types.
std::string JoinFixed(std::initializer_list<double> values, const char* separator);

}  // namespace orv
