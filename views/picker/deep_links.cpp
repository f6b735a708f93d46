#include "deep_links.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cctype>

#include "backend.h"
#include "selectors.h"
#include "store.h"
#include "text.h"

namespace pendra {
namespace {

// Percent-decoding that fails on a malformed escape or on bytes that are not UTF-8.
std::optional<QString> decodeComponent(const QString& text)
{
    QByteArray bytes;
    const QByteArray raw = text.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        const auto hex = [&](qsizetype at) { return at < raw.size() && std::isxdigit(uchar(raw[at])); };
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
    if (const auto match = inText.match(text); match.hasMatch())
        return "T" + match.captured(1);
    const QString trimmedText = text.trimmed();
    if (onlyDigits.match(trimmedText).hasMatch())
        return "T" + trimmedText;
    return std::nullopt;
}

QString requireTno(const QString& text)
{
    const auto tno = extractTno(text);
    if (!tno)
        throw ActivationError(TNO_NOT_FOUND.toStdString());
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
    const QString ticket = decodeComponent(raw).value_or(raw).trimmed();
    if (ticket.isEmpty())
        return std::nullopt;
    return ticket;
}

QCoro::Task<Json> RequestActivator::lookUp(QString tno)
{
    if (m_services.ensureAuthenticated)
        co_await m_services.ensureAuthenticated();
    const SubRequirement found = co_await m_services.backend.lookupSubRequirement(tno);
    co_return Json{{"tno", found.tno},
                   {"project", found.projectName},
                   {"desc", found.requirementName},
                   {"task", found.subRequirementName}};
}

QCoro::Task<> RequestActivator::activateByNumber(QString text)
{
    const Json args = co_await lookUp(requireTno(text));
    m_services.store.dispatch("activateAssignable", args);
}

QCoro::Task<> RequestActivator::activateFromLink(QString text, bool solo)
{
    const QString tno = requireTno(text);
    const std::string key = upperCased(tno.toStdString());
    for (const TrackedRequest& r : m_services.store.state().requests) {
        if (r.isHistorical() || upperCased(r.tno) != key)
            continue;
        m_services.store.dispatch("openLink", {{"tno", r.tno},
                                               {"project", r.project},
                                               {"desc", r.desc},
                                               {"task", r.task.value_or("")},
                                               {"solo", solo}});
        co_return;
    }
    Json args = co_await lookUp(tno);
    args["solo"] = solo;
    m_services.store.dispatch("openLink", args);
}

DeepLinkHandler::DeepLinkHandler(RequestActivator& activator, std::function<bool()> solo, QObject* parent)
    : QObject(parent), m_activator(activator), m_solo(std::move(solo))
{
}

void DeepLinkHandler::handleAll(const QStringList& urls)
{
    for (const QString& url : urls)
        handle(url);
}

void DeepLinkHandler::handle(const QString& url)
{
    if (const auto tno = parseDeepLink(url))
        run(url, *tno);
}

QCoro::Task<> DeepLinkHandler::run(QString url, QString tno)
{
    try {
        co_await m_activator.activateFromLink(tno, m_solo());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Deep link – požadavek se nepodařilo aktivovat:" << url << e.what();
    }
}

}  // namespace pendra
