#pragma once
// Texts from the state as a view shows them. A request's text may be megabytes long (a pasted
// description); no view can show more than a few hundred characters of it, and laying out the
// rest would cost the machine for nothing.

#include <QString>
#include <string_view>

namespace pendra {

inline constexpr qsizetype MAX_SHOWN_CHARS = 300;

// The text, cut after `maxChars` characters (never inside one) with "…" added.
QString shownText(std::string_view utf8, qsizetype maxChars = MAX_SHOWN_CHARS);

}  // namespace pendra
