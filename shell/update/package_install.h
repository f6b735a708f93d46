#pragma once
// The installed program's folders and the installation of an update package beside them.
//
// An updatable installation keeps one folder per version under its root and a link "current"
// naming the version that starts:
//
//     <root>/2.5.1/bin/pendra  <root>/2.6.0/bin/pendra  <root>/current -> 2.6.0
//
// A package is a tar (gzip, xz or zstd compressed, or not) of one version's folder. It is unpacked
// into a new folder and the link is replaced by a rename, so the running program's files are never
// written and a failure at any step leaves the installation as it was.

#include <QByteArray>
#include <QString>
#include <optional>

#include "result.h"

namespace pendra::shell {

struct InstallLayout {
    QString root;
    QString version;      // the folder the running program came from
    QString programPath;  // the program inside a version's folder: "bin/pendra"

    // The layout of the program at this (resolved) path; none when it is not installed this way
    // (a build folder, a system package).
    static std::optional<InstallLayout> ofProgram(const QString& canonicalProgramPath);

    // The program of the current version, through the link, so that it names every later version too.
    QString currentProgram() const { return root + "/current/" + programPath; }
    QString versionFolder(const QString& v) const { return root + '/' + v; }
};

// The most entries a package may hold: a version's folder holds a few dozen, and every file
// unpacked is written through to the disk.
inline constexpr int MAX_PACKAGE_ENTRIES = 4096;

// Installs the package file as `version` and makes it current: one installation at a time (a lock
// on the root), unpacked into a folder of its own, switched to only once its program runs here and
// answers "--version" with "Pendra <version>". Unpacking refuses entries that would leave the
// folder (absolute paths, "..", links that point outside), hard links and special files, more than
// MAX_PACKAGE_ENTRIES entries and a tree larger than ten times the package (1 GB at most). A
// failure leaves the installation unchanged. Records the change for the first
// start of the new version (UpdateTrial). What earlier installations and downloads that were cut
// off left in the root goes first.
Result<> installPackage(const InstallLayout& layout, const QString& package, const QString& version);

// Checks the package file against the minisign signature (`signatureBase64`: Base64 of the
// ".minisig" text) and the public key of the build settings before anything is unpacked, and that
// its trusted comment names the version ("Pendra <version>", as scripts/package.sh writes it),
// then installs it: from the one open file that was checked, whatever the path names meanwhile.
Result<> installSignedPackage(const std::optional<InstallLayout>& layout, const QByteArray& publicKeyBase64,
                              const QString& package, const QString& signatureBase64, const QString& version);

// Removes what installations and downloads that were cut off left in the root (a download in
// progress holds a lock on its file and stays), unless an installation is in progress.
void removeInterruptedInstalls(const InstallLayout& layout);

// Points "current" at this version's folder in one rename.
Result<> switchCurrent(const QString& root, const QString& version);

// The first start of a newly installed version. Before the switch the installer notes the new and
// the previous version; the new one notes that it began starting, and once it is up it clears the
// record. A start that finds the record of its own version already begun knows that the last start
// never came up, and goes back to the previous version.
class UpdateTrial {
public:
    explicit UpdateTrial(InstallLayout layout)
        : m_layout(std::move(layout))
    {
    }

    void record(const QString& newVersion, const QString& previousVersion) const;
    void forget() const;

    struct StartDecision {
        QString rollBackTo;  // empty: go on starting
        QString reason;      // for the log
    };
    // Called by the running version once it holds the instance lock. When the decision is to roll
    // back, "current" already names the previous version again.
    StartDecision atStart() const;
    // The version came up: clears the record and removes every version but the current and the one
    // before it. Returns what it did, for the log, or an empty text.
    QString cameUp() const;

private:
    QString recordPath() const { return m_layout.root + "/update-trial"; }
    QString startedPath() const { return m_layout.root + "/update-trial.started"; }

    InstallLayout m_layout;
};

}  // namespace pendra::shell
