#pragma once
// The update exchange with the company server, as plain rules: semantic versions, the endpoint's
// placeholders and the reading of the server's answer.

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace pendra {

// A semantic version: major.minor.patch, an optional pre-release ("-rc.1") and build ("+abc").
struct SemVer {
    int major = 0;
    int minor = 0;
    int patch = 0;
    QStringList preRelease;  // dot-separated identifiers; empty for a release
};

std::optional<SemVer> parseSemVer(const QString& text);
// Negative, zero or positive as a is lower, equal or higher; the build part does not count, and a
// pre-release is lower than its release (numeric identifiers compare as numbers, below text ones).
int compareSemVer(const SemVer& a, const SemVer& b);

// What the running program is: the values of the endpoint's placeholders.
struct UpdateTarget {
    QString target;      // the operating system: "linux"
    QString arch;        // the processor: "x86_64", "aarch64"
    QString bundleType;  // the kind of installed package
    QString currentVersion;
};

// The processor architecture of this build, as update platform keys name it.
QString buildArchitecture();

// The endpoint with "{{target}}", "{{arch}}", "{{current_version}}" and "{{bundle_type}}" replaced,
// each in its plain and its percent-encoded form.
QString filledEndpoint(QString endpoint, const UpdateTarget& target);

// The update object of an offer.
struct UpdateInfo {
    QString version;
    QString notes;
    QString url;
    QString signature;  // Base64 of the minisign signature text
};

struct NoUpdate {};
struct UpdateFailure {
    QString message;
};
using UpdateAnswer = std::variant<NoUpdate, UpdateInfo, UpdateFailure>;

// Reads the server's answer to a check: 204 or a version not above the running one is no update.
UpdateAnswer readUpdateAnswer(int status, const QByteArray& body, const UpdateTarget& target);

}  // namespace pendra
