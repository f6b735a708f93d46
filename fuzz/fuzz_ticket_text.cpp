// Ticket numbers found in any text are "T" and digits; a link's ticket text is trimmed and never
// empty; nothing crashes.
#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

#include "ticket_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QRegularExpression ticket(QStringLiteral("^T[0-9]+$"));
    if (const auto tno = pendra::extractTno(text); tno && !ticket.match(*tno).hasMatch())
        std::abort();
    if (const auto link = pendra::parseDeepLink(text); link && (link->isEmpty() || *link != link->trimmed()))
        std::abort();
    return 0;
}
