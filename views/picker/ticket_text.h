#pragma once
// Ticket numbers in text and "pendra:" links.

#include <QString>
#include <optional>

#include "result.h"

namespace pendra {

// "T" and the digits that follow the first t or T with digits; else "T" and the text when it is
// only digits; else nothing. Leading zeros are kept.
std::optional<QString> extractTno(const QString& text);

inline const QString TNO_NOT_FOUND = QStringLiteral("V textu se nepodařilo najít číslo požadavku (Txxxxx).");

// The ticket number, or the failure TNO_NOT_FOUND.
Result<QString> requireTno(const QString& text);

// The ticket text of a "pendra:" link, percent-decoded and trimmed, or nothing.
std::optional<QString> parseDeepLink(const QString& url);

}  // namespace pendra
