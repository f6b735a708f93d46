#pragma once
// Small text helpers shared by the rules.

#include <string>
#include <string_view>

namespace pendra {

std::string trimmed(std::string_view text);
// Upper case for the letters a–z; ticket numbers are compared this way.
std::string upperCased(std::string_view text);

}  // namespace pendra
