/*
 * Decides from a status, a body and the description of the running program whether an update is on
 * offer; it does no network work and keeps no state between calls. readUpdateAnswer checks the
 * answer step by step and stops at the first thing that does not fit. It needs parseSemVer twice,
 * to reject a malformed version and, with compareSemVer, to drop one that is not newer.
 * filledEndpoint belongs to the step before, and fills the address from the same UpdateTarget.
 */
#include "update_exchange.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "json_text.h"
#include "result.h"

namespace pendra {

std::optional<SemVer> parseSemVer(const QString& text)
{
    // Groups 1 to 3 are the numbers and group 4 the pre-release without its hyphen; the build part
    // is matched but not captured. Leading zeros are refused, so "1.02.3" does not parse, and
    // compareIdentifier relies on that.
    static const QRegularExpression form(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
        R"((?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)");
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok[3] = {};
    SemVer v{match.captured(1).toInt(&ok[0]), match.captured(2).toInt(&ok[1]), match.captured(3).toInt(&ok[2]), {}};
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;  // beyond int
    if (match.hasCaptured(4))
        v.preRelease = match.captured(4).split('.');
    return v;
}

namespace {

bool numeric(const QString& id)
{
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); });
}

int compareIdentifier(const QString& a, const QString& b)
{
    const bool an = numeric(a), bn = numeric(b);
    // By length first, "9" is below "10", though plain text order would say otherwise. It also
    // works for numbers too long for an int.
    if (an && bn)  // no leading zeros, so the longer one is the larger number
        return a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : QString::compare(a, b);
    if (an != bn)
        return an ? -1 : 1;
    return QString::compare(a, b);
}

}  // namespace

int compareSemVer(const SemVer& a, const SemVer& b)
{
    for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
        if (x != y)
            return x < y ? -1 : 1;
    // With one side empty, the release wins: "1.0.0" against "1.0.0-rc.1" gives 1 - 0 = 1. With
    // both empty the result is 0.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return int(a.preRelease.isEmpty()) - int(b.preRelease.isEmpty());
    for (qsizetype i = 0; i < std::min(a.preRelease.size(), b.preRelease.size()); ++i)
        if (const int c = compareIdentifier(a.preRelease[i], b.preRelease[i]); c != 0)
            return c < 0 ? -1 : 1;
    // All shared identifiers are equal here, so the longer list is higher: "rc.1" is below
    // "rc.1.2".
    return a.preRelease.size() == b.preRelease.size() ? 0 : (a.preRelease.size() < b.preRelease.size() ? -1 : 1);
}

// Chosen at compile time: it names what the program was built for, so a 32-bit x86 build reports
// "i686" on a 64-bit system too.
QString buildArchitecture()
{
#if defined(__x86_64__)
    return QStringLiteral("x86_64");
#elif defined(__aarch64__)
    return QStringLiteral("aarch64");
#elif defined(__i386__)
    return QStringLiteral("i686");
#elif defined(__arm__)
    return QStringLiteral("armv7");
#elif defined(__riscv) && __riscv_xlen == 64
    return QStringLiteral("riscv64");
#else
    return QStringLiteral("unknown");
#endif
}

QString filledEndpoint(QString endpoint, const UpdateTarget& target)
{
    const std::pair<const char*, QString> values[] = {{"current_version", target.currentVersion},
                                                      {"target", target.target},
                                                      {"arch", target.arch},
                                                      {"bundle_type", target.bundleType}};
    // For "arch" the two forms are "{{arch}}" and "%7B%7Barch%7D%7D"; the second is matched
    // without regard to case, since "%7b" means the same. The value goes in encoded, so the plus
    // sign of "1.2.3+abc" arrives as "%2B" and cannot be read as a space in a query.
    for (const auto& [name, value] : values) {
        const QString placeholder = QStringLiteral("{{%1}}").arg(QLatin1String(name));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(placeholder));
        const QString encodedValue = QString::fromLatin1(QUrl::toPercentEncoding(value));
        endpoint.replace(placeholder, encodedValue).replace(encoded, encodedValue, Qt::CaseInsensitive);
    }
    return endpoint;
}

namespace {

using nlohmann::json;

// The value must be a string; get() throws on another type, so optionalText tests the type first.
QString text(const json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

UpdateFailure unreadable(const QString& reason)
{
    return UpdateFailure{QStringLiteral("failed to deserialize update response: ") + reason};
}

// A text field, or none when it is absent or null; another type makes the answer unreadable.
Result<std::optional<QString>> optionalText(const json& object, const char* name)
{
    if (!object.contains(name) || object[name].is_null())
        return std::optional<QString>();
    if (!object[name].is_string())
        return Failure{QStringLiteral("invalid type for `%1`, expected a string").arg(QLatin1String(name))};
    return std::optional(text(object[name]));
}

}  // namespace

UpdateAnswer readUpdateAnswer(int status, const QByteArray& body, const UpdateTarget& target)
{
    if (status == 204)
        return NoUpdate{};
    if (status < 200 || status > 299)
        return UpdateFailure{QStringLiteral("update endpoint did not respond with a successful status code")};
    const json answer = parseJsonText<json>(body.toStdString());
    if (answer.is_discarded())
        return unreadable(QStringLiteral("not JSON, or nested too deep"));
    if (!answer.is_object())
        return unreadable(QStringLiteral("expected an object"));
    // The result has two layers: a failure means the wrong type, a success without a value means
    // absent or null. That is why required fields are tested twice, here and for the url and
    // signature below.
    const Result<std::optional<QString>> version = optionalText(answer, "version");
    if (!version)
        return unreadable(version.why());
    if (!*version)
        return unreadable(QStringLiteral("missing field `version`"));
    // This check also lets the comparison at the end dereference the parsed version without
    // testing it again.
    if (!parseSemVer(**version))
        return unreadable(QStringLiteral("`%1` is not a semantic version").arg(**version));
    UpdateInfo info;
    info.version = **version;
    const Result<std::optional<QString>> notes = optionalText(answer, "notes");
    if (!notes)
        return unreadable(notes.why());
    info.notes = notes->value_or(QString());
    const Result<std::optional<QString>> published = optionalText(answer, "pub_date");
    if (!published)
        return unreadable(published.why());
    // The date is only checked; UpdateInfo has no field for it. An absent date is accepted.
    if (*published && !QDateTime::fromString(**published, Qt::ISODateWithMs).isValid())
        return UpdateFailure{QStringLiteral("invalid value for `pub_date`: ") + **published};
    // The package's address and signature: in the entry of this platform, or in the answer itself.
    const json* offer = &answer;
    // Once "platforms" is present, the address and signature must come from it; those at the top
    // level are no fallback.
    if (answer.contains("platforms")) {
        const json& platforms = answer["platforms"];
        if (!platforms.is_object())
            return unreadable(QStringLiteral("invalid type for `platforms`, expected an object"));
        const QString withKind = target.target + '-' + target.arch + '-' + target.bundleType;
        const QString plain = target.target + '-' + target.arch;
        const json* platform = nullptr;
        // The more specific key wins: "linux-x86_64-deb" is tried before "linux-x86_64".
        for (const QString& key : {withKind, plain})
            if (!platform && platforms.contains(key.toStdString()))
                platform = &platforms[key.toStdString()];
        if (!platform)
            return UpdateFailure{
                QStringLiteral("the platform `%1` or `%2` was not found on the response `platforms` object")
                    .arg(withKind, plain)};
        if (!platform->is_object())
            return unreadable(QStringLiteral("invalid type for a platform, expected an object"));
        offer = platform;
    }
    const Result<std::optional<QString>> url = optionalText(*offer, "url");
    if (!url)
        return unreadable(url.why());
    const Result<std::optional<QString>> signature = optionalText(*offer, "signature");
    if (!signature)
        return unreadable(signature.why());
    if (!*url)
        return UpdateFailure{QStringLiteral("the `url` field was not set on the updater response")};
    if (!*signature)
        return UpdateFailure{QStringLiteral("the `signature` field was not set on the updater response")};
    info.url = **url;
    info.signature = **signature;
    // The comparison comes last, so a faulty answer is reported as a failure even when its version
    // is old. An equal version is no update, nor is "1.4.0-rc.1" for a running "1.4.0". If the
    // running version does not parse, nothing can be compared and the offer stands.
    const std::optional<SemVer> running = parseSemVer(target.currentVersion);
    if (running && compareSemVer(*parseSemVer(info.version), *running) <= 0)
        return NoUpdate{};
    return info;
}

}  // namespace pendra
