/*
 * Finds ticket numbers in free text and takes the ticket part out of a link. Link parsing only
 * isolates and decodes the text; whether it holds a number is decided by extractTno, which
 * requireTno wraps to turn a miss into a failure.
 */
#include "ticket_text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cctype>

namespace pendra {
namespace {

// Percent-decoding that fails on a malformed escape or on bytes that are not UTF-8.
std::optional<QString> decodeComponent(const QString& text)
{
    // Bytes are gathered first and decoded together, because one character may span several
    // escapes: "%C5%99" is two bytes but the single letter "ř".
    QByteArray bytes;
    const QByteArray raw = text.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        const auto hex = [&](qsizetype at) { return at < raw.size() && std::isxdigit(uchar(raw[at])); };
        // An escape cut short by the end of the text, such as "%4", fails here too.
        if (!hex(i + 1) || !hex(i + 2))
            return std::nullopt;
        bytes += char(raw.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

}  // namespace

std::optional<QString> extractTno(const QString& text)
{
    static const QRegularExpression inText(QStringLiteral("[tT]([0-9]+)"));
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]+$"));
    // The digits must follow the letter directly: "ticket t0123" skips the first t and gives
    // "T0123", while "T 12" gives nothing.
    if (const auto match = inText.match(text); match.hasMatch())
        return "T" + match.captured(1);
    const QString trimmedText = text.trimmed();
    if (onlyDigits.match(trimmedText).hasMatch())
        return "T" + trimmedText;
    return std::nullopt;
}

Result<QString> requireTno(const QString& text)
{
    const auto tno = extractTno(text);
    if (!tno)
        return Failure{TNO_NOT_FOUND};
    return *tno;
}

std::optional<QString> parseDeepLink(const QString& url)
{
    static const QRegularExpression link(QStringLiteral("^pendra:/{0,2}([^/?#]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = link.match(url.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString raw = match.captured(1);
    // If decoding fails, the raw text is used instead of rejecting the link.
    const QString ticket = decodeComponent(raw).value_or(raw).trimmed();
    if (ticket.isEmpty())
        return std::nullopt;
    return ticket;
}

}  // namespace pendra
