#include "shown_text.h"

namespace pendra {

QString shownText(std::string_view utf8, qsizetype maxChars)
{
    // Counts UTF-8 lead bytes, so the cut never converts more than it keeps.
    qsizetype chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (lead && chars++ == maxChars)
            return QString::fromUtf8(utf8.data(), qsizetype(i)) + QStringLiteral("…");
    }
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace pendra
