/*
 * Drives the program's update path from the server's answer to a running new version: reading the
 * offer, downloading, checking the signature, unpacking into a temporary installation, switching
 * to it, and going back when the new version does not come up. The first tests feed tables of
 * input straight to the parsing functions; later ones go through a fixture where an Updater does
 * the network work, an UpdateFlow adds the token, the re-check and the restart, and watchers or
 * windows sit on top. The fake server's scripted answers and recorded requests are the state they
 * share, so a test sets the scripts, acts, and then counts requests. Failure texts are compared
 * whole or by their start, so a reworded message in the program shows up here.
 */
#include <QTcpServer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest/QtTest>
#include <sys/file.h>

#include "accessibility.h"
#include "app_fixture.h"
#include "package_install.h"
#include "recorded_log.h"
#include "signin_fixture.h"
#include "update_bench.h"
#include "update_watcher.h"
#include "updater.h"

using namespace pendra;
using pendra::shell::InstallLayout;
using pendra::shell::UpdateTrial;
using support::failureOf;
using support::Scripted;

namespace {

// What the endpoint template in UpdateFixture becomes once filled with its target: linux, this
// build's architecture and the running version 2.5.1. If the template or that target changes, this
// has to follow, or the scripts stored under it no longer answer the check.
const QString CHECK_PATH = "/api/pendra/update/linux/" + buildArchitecture() + "/2.5.1";

// Builds an offer for this machine only. The platform key carries the bundle type, as in
// linux-x86_64-tar, and the signature travels as the base64 of its whole text.
QByteArray offerJson(const QString& version, const QString& url, const QByteArray& signatureText)
{
    // All four values go into one arg() call, which fills the places in a single pass, so a
    // percent sign followed by a digit inside an address or a version is not taken for a place to
    // fill.
    return QStringLiteral(R"({"version":"%1","notes":"Opravy","pub_date":"2026-12-01T10:00:00Z",)"
                          R"("platforms":{"linux-%2-tar":{"url":"%3","signature":"%4"}}})")
        .arg(version, buildArchitecture(), url, QString::fromLatin1(signatureText.toBase64()))
        .toUtf8();
}

// The program's update flow against the fake company server, installing into a temporary
// installation checked with a key pair of the run.
struct UpdateFixture {
    // The order of the members matters: updater is built from f and installation, flow takes the
    // addresses of f.auth and updater, and the two list references point into log. The lambdas
    // also hold this, so a fixture has to stay where it was made and cannot be moved or copied.
    support::SigninFixture f;
    support::Installation installation;
    support::Signer keys;
    support::RecordedLog log{"pendra.api"};
    QStringList& warnings = log.warnings;
    QStringList& errors = log.errors;
    QString downloaded;  // the file the package was downloaded to
    int restarts = 0;
    QString restartFailure;
    // The last of the settings is the folder downloads go to. It is the installation's own root,
    // which is why signedPackages expects the package file there.
    Updater updater{f.network,
                    {f.kvarn.origin() + "/api/pendra/update/{{target}}/{{arch}}/{{current_version}}",
                     {"linux", buildArchitecture(), "tar", "2.5.1"},
                     installation.layout.root},
                    [this](const QString& package, const UpdateInfo& update) {
                        // Noted before the installation is tried, so the path is known after a
                        // refusal too.
                        downloaded = package;
                        return shell::installSignedPackage(installation.layout, keys.publicKeyBase64(), package,
                                                           update.signature, update.version);
                    }};
    // The restart step starts nothing. It counts the attempt first and only then fails if told to,
    // so restarts says how often the flow got as far as restarting, whatever came of it.
    UpdateFlow flow{{&f.auth, &updater, [this]() -> Result<> {
                         ++restarts;
                         if (!restartFailure.isEmpty())
                             return Failure{restartFailure};
                         return {};
                     }}};

    // Has to come before any check through the flow: without a token checkForUpdate sends no
    // request, as noTokenNoRequest shows.
    void signIn() { support::valueOf(f.auth.ensureToken()); }
    QString packageUrl() const { return f.kvarn.origin() + "/packages/pendra-9.9.9.tar.gz"; }
    // The server offers 9.9.9 with this package and signature text.
    void offer(const QByteArray& package, const QByteArray& signatureText)
    {
        // The scripts are assigned, not appended, so a test can call this first and then replace
        // one of the two answers for the requests that follow.
        f.kvarn.scripts[CHECK_PATH] = {{200, offerJson("9.9.9", packageUrl(), signatureText)}};
        f.kvarn.scripts["/packages/pendra-9.9.9.tar.gz"] = {{200, package, "application/gzip"}};
    }
    // Counts since the fixture was made, by exact path. A test that cares only about later
    // requests has to note the count first and compare with it, as watcher does.
    int requestsTo(const QString& path) const
    {
        return int(std::count_if(f.kvarn.requests.begin(), f.kvarn.requests.end(),
                                 [&](const support::Recorded& r) { return r.path == path; }));
    }
};

}  // namespace

// Qt Test runs each private slot as a test of its own; a slot named with _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, and each test
// makes its own fixture or installation, so the tests do not depend on their order.
class UpdateTest : public QObject {
    Q_OBJECT
private slots:
    void semanticVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The sign of the comparison: -1 when a is the lower, 0 when neither is, 1 when a is the
        // higher.
        QTest::addColumn<int>("order");
        QTest::newRow("patch") << "2.5.1"
                               << "2.5.2" << -1;
        // Compared as text, 2.10.0 would come below 2.9.0, because 1 sorts before 9. As numbers,
        // 10 is above 9.
        QTest::newRow("numbers, not text") << "2.10.0"
                                           << "2.9.0" << 1;
        QTest::newRow("equal") << "2.5.1"
                               << "2.5.1" << 0;
        // What follows the plus sign takes no part in the order, so two builds of one version
        // never count as an update of each other.
        QTest::newRow("build ignored") << "2.5.1+abc"
                                       << "2.5.1+def" << 0;
        QTest::newRow("pre-release below release") << "3.0.0-rc.1"
                                                   << "3.0.0" << -1;
        // The identifiers rc are equal, so 2 against 10 decides, again as numbers.
        QTest::newRow("numeric pre-release ids") << "3.0.0-rc.2"
                                                 << "3.0.0-rc.10" << -1;
        QTest::newRow("numeric below text") << "3.0.0-1"
                                            << "3.0.0-alpha" << -1;
        // All identifiers of the shorter one match, so the one with more of them is the higher.
        QTest::newRow("longer pre-release higher") << "3.0.0-alpha"
                                                   << "3.0.0-alpha.1" << -1;
        // Decided at the first identifier, alpha against beta; that the left side has one more
        // does not matter then.
        QTest::newRow("alpha below beta") << "3.0.0-alpha.beta"
                                          << "3.0.0-beta" << -1;
    }
    void semanticVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Compared for equality, so compareSemVer has to return exactly -1, 0 or 1 and not just a
        // value of the right sign. The second line swaps the sides and expects the opposite. Both
        // texts of a row must parse, since the results are dereferenced unchecked.
        QCOMPARE(compareSemVer(*parseSemVer(a), *parseSemVer(b)), order);
        QCOMPARE(compareSemVer(*parseSemVer(b), *parseSemVer(a)), -order);
    }
    void notVersions()
    {
        // Each text breaks one rule: nothing at all, two numbers instead of three, a leading v, a
        // leading zero, an empty pre-release, a leading zero in a numeric pre-release identifier,
        // and a number that does not fit 32 bits (99999999999 against 4294967295).
        for (const char* text : {"", "2.5", "v2.5.1", "02.5.1", "2.5.1-", "2.5.1-01", "99999999999.0.0"})
            QVERIFY2(!parseSemVer(text), text);
    }

    void endpointPlaceholders()
    {
        // The space in the version is there on purpose: it has to arrive percent-encoded, as %20,
        // or the filled address would not be valid.
        const UpdateTarget target{"linux", "x86_64", "tar", "2.5.1-rc 1"};
        QCOMPARE(filledEndpoint("https://s/u/{{target}}/{{arch}}/{{current_version}}?k={{bundle_type}}", target),
                 "https://s/u/linux/x86_64/2.5.1-rc%201?k=tar");
        // A template that went through a URL parser may have its braces encoded already, so they
        // are recognised in that form too, with upper-case and lower-case hex digits.
        QCOMPARE(filledEndpoint("https://s/u/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d", target), "https://s/u/linux/x86_64");
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("offered");  // the version, "" for none
        // The start of the expected message, so a row can stop before a detail such as the
        // parser's own words. Empty means no failure, and when offered is empty as well the row
        // expects NoUpdate.
        QTest::addColumn<QString>("failure");
        // (The addresses are written with JSON's "\/": moc reads "//" in a raw string as a comment.)
        const QByteArray sig = R"("signature":"c2ln")";
        // An empty 204 is the quiet way to say there is nothing newer. The 404 below is a failure
        // all the same, so a wrong endpoint does not pass for being up to date.
        QTest::newRow("204") << 204 << QByteArray() << ""
                             << "";
        QTest::newRow("500") << 500 << QByteArray("{}") << ""
                             << "update endpoint did not respond with a successful status code";
        QTest::newRow("404") << 404 << QByteArray() << ""
                             << "update endpoint did not respond with a successful status code";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << ""
                                  << "failed to deserialize update response: ";
        // The text is well-formed JSON, 100,000 arrays one inside another, so its depth alone gets
        // it refused.
        QTest::newRow("nested past the depth limit")
            << 200
            << QByteArray(R"({"version":"9.0.0","notes":)") + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}"
            << ""
            << "failed to deserialize update response: not JSON, or nested too deep";
        QTest::newRow("no version") << 200 << QByteArray(R"({"url":"https:\/\/x\/p"})") << ""
                                    << "failed to deserialize update response: missing field `version`";
        QTest::newRow("bad version") << 200 << QByteArray(R"({"version":"latest"})") << ""
                                     << "failed to deserialize update response: `latest` is not a semantic version";
        QTest::newRow("bad pub_date") << 200
                                      << QByteArray(R"({"version":"9.0.0","pub_date":"včera","url":"u",)" + sig + "}")
                                      << ""
                                      << "invalid value for `pub_date`: včera";
        // The entry is complete but belongs to another platform. The message names both keys that
        // were looked up: the one with the bundle type and the plain one.
        QTest::newRow("platform missing")
            << 200 << QByteArray(R"({"version":"9.0.0","platforms":{"darwin-aarch64":{"url":"u",)" + sig + "}}}") << ""
            << "the platform `linux-x86_64-tar` or `linux-x86_64` was not found on the response `platforms` object";
        QTest::newRow("no url") << 200 << QByteArray(R"({"version":"9.0.0",)" + sig + "}") << ""
                                << "the `url` field was not set on the updater response";
        QTest::newRow("no signature") << 200 << QByteArray(R"({"version":"9.0.0","url":"https:\/\/x\/p"})") << ""
                                      << "the `signature` field was not set on the updater response";
        // Without a platforms object, the url and signature are taken from the top level of the
        // answer.
        QTest::newRow("flat offer") << 200 << QByteArray(R"({"version":"9.0.0","url":"https:\/\/x\/p",)" + sig + "}")
                                    << "9.0.0"
                                    << "";
        // The key without the -tar ending is accepted when the fuller one is not there.
        QTest::newRow("plain platform key")
            << 200
            << QByteArray(R"({"version":"9.0.0","platforms":{"linux-x86_64":{"url":"https:\/\/x\/p",)" + sig + "}}}")
            << "9.0.0"
            << "";
        // Complete and readable, yet no update: the offered version has to be higher than the
        // running 2.5.1, not merely present.
        QTest::newRow("equal version") << 200 << QByteArray(R"({"version":"2.5.1","url":"https:\/\/x\/p",)" + sig + "}")
                                       << ""
                                       << "";
        QTest::newRow("lower version") << 200 << QByteArray(R"({"version":"2.4.9","url":"https:\/\/x\/p",)" + sig + "}")
                                       << ""
                                       << "";
        // 2.5.1-rc.1 ranks below 2.5.1, so a running release is not replaced by its own
        // pre-release. The next row shows that pre-releases are not left out as such: 2.6.0-rc.1
        // ranks above 2.5.1 and is offered.
        QTest::newRow("pre-release of the running version")
            << 200 << QByteArray(R"({"version":"2.5.1-rc.1","url":"https:\/\/x\/p",)" + sig + "}") << ""
            << "";
        QTest::newRow("pre-release of the next")
            << 200 << QByteArray(R"({"version":"2.6.0-rc.1","url":"https:\/\/x\/p",)" + sig + "}") << "2.6.0-rc.1"
            << "";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, offered);
        QFETCH(QString, failure);
        // The architecture is written out instead of taken from the build, because the rows name
        // x86_64 in their keys and messages; this way they hold on any machine.
        const UpdateAnswer answer = readUpdateAnswer(status, body, {"linux", "x86_64", "tar", "2.5.1"});
        // The failure column is looked at first, then offered; a row with both empty falls through
        // to NoUpdate.
        if (!failure.isEmpty()) {
            QVERIFY(std::holds_alternative<UpdateFailure>(answer));
            QVERIFY2(std::get<UpdateFailure>(answer).message.startsWith(failure),
                     qPrintable(std::get<UpdateFailure>(answer).message));
        } else if (!offered.isEmpty()) {
            QVERIFY(std::holds_alternative<UpdateInfo>(answer));
            QCOMPARE(std::get<UpdateInfo>(answer).version, offered);
            // Every row that offers something uses the same address, so it needs no column. The
            // comparison also shows that the escaped slashes were read back as plain ones.
            QCOMPARE(std::get<UpdateInfo>(answer).url, "https://x/p");
        } else {
            QVERIFY(std::holds_alternative<NoUpdate>(answer));
        }
    }

    // Without a token there is no request, no offer and nothing in the log.
    void noTokenNoRequest()
    {
        // The server has an offer ready and signIn is left out, so an empty result can only come
        // from the missing token. The browser count shows that a check does not start a sign-in by
        // itself.
        UpdateFixture u;
        u.offer(support::versionPackage(), "x");
        QVERIFY(!u.f.run(u.flow.checkForUpdate()));
        QCOMPARE(u.f.kvarn.requests.size(), size_t(0));
        QCOMPARE(u.f.browser.opened, 0);
        QVERIFY(u.warnings.isEmpty());
    }

    void checks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("warning");
        // A check reads the offer and fetches no package, so the address and signature in these
        // rows need not lead to one.
        QTest::newRow("offer") << 200 << offerJson("9.9.9", "https://127.0.0.1/p", "s") << "9.9.9"
                               << "";
        QTest::newRow("204") << 204 << QByteArray() << ""
                             << "";
        QTest::newRow("same version") << 200 << offerJson("2.5.1", "https://127.0.0.1/p", "s") << ""
                                      << "";
        // A failed check gives the caller the same empty result as no update; the one warning in
        // the log is the only difference. Its text is the flow's own opening followed by the
        // message that readUpdateAnswer gave.
        QTest::newRow("server error")
            << 503 << QByteArray() << ""
            << "Kontrola aktualizací selhala: update endpoint did not respond with a successful status code";
        QTest::newRow("unreadable") << 200 << QByteArray("{") << ""
                                    << "Kontrola aktualizací selhala: failed to deserialize update response: ";
    }
    void checks()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, offered);
        QFETCH(QString, warning);
        UpdateFixture u;
        u.signIn();
        u.f.kvarn.scripts[CHECK_PATH] = {{status, body}};
        const std::optional<UpdateInfo> found = u.f.run(u.flow.checkForUpdate());
        // No offer becomes a null QString, which compares equal to the empty text in the row.
        QCOMPARE(found ? found->version : QString(), offered);
        QCOMPARE(u.warnings.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QVERIFY2(u.warnings[0].startsWith(warning), qPrintable(u.warnings[0]));
        // The check is the last thing the server was asked, so nothing was downloaded after it,
        // and it carried the token of the sign-in.
        const support::Recorded& sent = u.f.kvarn.requests.back();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, CHECK_PATH);
        QCOMPARE(sent.authorization, "Bearer " + u.f.kvarn.lastToken().toUtf8());
    }

    // Only a package signed by the build's key, with its trusted comment intact, is installed;
    // every refusal leaves the installation exactly as it was.
    void signedPackages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");  // "" installs
        // None of the conditions in signedPackages matches this kind, so the package and signature
        // stay as made. It is the one row that installs.
        QTest::newRow("prehashed") << "prehashed"
                                   << "";
        QTest::newRow("legacy") << "legacy"
                                << "the signature is of the legacy kind, which is not accepted";
        QTest::newRow("another key") << "another key"
                                     << "the package was signed with another key";
        QTest::newRow("tampered package") << "tampered package"
                                          << "the package's signature does not match";
        QTest::newRow("tampered trusted comment") << "tampered comment"
                                                  << "the signature's trusted comment does not match";
        QTest::newRow("truncated download") << "truncated"
                                            << "the package's signature does not match";
        QTest::newRow("not a signature") << "garbage"
                                         << "the signature is not a minisign signature";
        // An older release, signed as it was, offered as the newer version: a rollback.
        QTest::newRow("older release offered as newer")
            << "older comment"
            << "the package is not version 9.9.9 (its signature says: Pendra 2.4.0 linux x86_64)";
        // Signature and trusted comment both fit 9.9.9 here. Only the version that the packaged
        // program prints gives it away.
        QTest::newRow("program of another version")
            << "older program"
            << "the package is not version 9.9.9 (its program says: Pendra 2.4.0)";
    }
    void signedPackages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        UpdateFixture u;
        u.signIn();
        // Listed before the check, so whatever a refused update leaves behind shows as a
        // difference at the end.
        const QStringList before = u.installation.listing();
        // The packaged program is a shell script that prints a version, which is what the
        // installer holds against the offered one.
        QByteArray package = support::versionPackage(kind == "older program" ? "#!/bin/sh\necho 'Pendra 2.4.0'\n"
                                                                             : "#!/bin/sh\necho 'Pendra 9.9.9'\n");
        // Signed before the damage below is done: the flipped byte and the cut end must not be
        // covered by the signature. The older comment and older program are different, because
        // there the signature is valid for exactly what is sent.
        QByteArray signature = u.keys.signatureText(
            package, kind == "legacy", kind == "older comment" ? "Pendra 2.4.0 linux x86_64" : "Pendra 9.9.9");
        // A new Signer has a key pair of its own, so this signature is well-formed and matches the
        // package but not the key the installation is checked with.
        if (kind == "another key")
            signature = support::Signer().signatureText(package);
        // Flips the lowest bit of the middle byte. The length stays the same, so only the
        // signature can tell.
        if (kind == "tampered package")
            package[package.size() / 2] = char(package[package.size() / 2] ^ 1);
        // The package and its signature are left alone. A minisign file has a second signature
        // that covers the trusted comment, and that one no longer fits.
        if (kind == "tampered comment")
            signature.replace("trusted comment: Pendra 9.9.9", "trusted comment: Pendra 9.9.8");
        // Drops the last third, as a broken connection would, and leaves the signature for the
        // whole package.
        if (kind == "truncated")
            package.chop(package.size() / 3);
        // The first line looks right, so the refusal comes from the second, which does not decode.
        if (kind == "garbage")
            signature = "untrusted comment: x\nnot base64\n";
        u.offer(package, signature);
        // The check succeeds for each kind, damaged ones included: the signature is not judged
        // until the package is there to hold it against.
        const std::optional<UpdateInfo> found = u.f.run(u.flow.checkForUpdate());
        QVERIFY(found);
        QCOMPARE(failureOf(u.flow.applyUpdate(*found)), failure);
        // The package went to a file beside the installation, and is gone after.
        QCOMPARE(QFileInfo(u.downloaded).absolutePath(), u.installation.layout.root);
        QVERIFY(!QFileInfo::exists(u.downloaded));
        if (failure.isEmpty()) {
            QCOMPARE(u.installation.current(), "9.9.9");
            QCOMPARE(u.restarts, 1);
            QFile news(u.installation.layout.versionFolder("9.9.9") + "/share/doc/pendra/NEWS");
            QVERIFY(news.open(QIODevice::ReadOnly));
            QCOMPARE(news.readAll(), "9.9.9\n");
            QVERIFY(QFileInfo(u.installation.layout.versionFolder("9.9.9") + "/bin/pendra").isExecutable());
            // The version that was running has to stay on disk, since going back after a failed
            // first start needs it (see firstStartOfANewVersion).
            QVERIFY(QFileInfo::exists(u.installation.layout.versionFolder("2.5.1") + "/bin/pendra"));  // kept
        } else {
            QCOMPARE(u.installation.listing(), before);
            QCOMPARE(u.restarts, 0);
        }
    }

    // A package whose paths would leave its folder is refused before the switch, and what was
    // unpacked is removed.
    void hostilePackages_data()
    {
        using support::TarEntry;
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("failure");
        // Goes into the rows that test some other entry, so that they are refused for that entry
        // and not for lacking a program.
        const TarEntry program{"bin/pendra", 'f', "#!/bin/sh\n", {}, 0755};
        QTest::newRow("..") << support::tarOf({program, {"../escaped", 'f', "x"}})
                            << "the package holds a path outside its folder: ../escaped";
        // Starts with an ordinary name, so looking only at the beginning of the path would miss
        // it: bin leads one level down and the two steps up end one above the folder.
        QTest::newRow("inner ..") << support::tarOf({program, {"bin/../../escaped", 'f', "x"}})
                                  << "the package holds a path outside its folder: bin/../../escaped";
        QTest::newRow("absolute") << support::tarOf({program, {"/tmp/pendra-escaped", 'f', "x"}})
                                  << "the package holds a path outside its folder: /tmp/pendra-escaped";
        QTest::newRow("absolute link") << support::tarOf({program, {"share", 'l', {}, "/etc"}})
                                       << "the package holds a link outside its folder: share";
        // Seen from bin, the first step up is the package's folder and the second is outside it.
        QTest::newRow("link up") << support::tarOf({program, {"bin/up", 'l', {}, "../.."}})
                                 << "the package holds a link outside its folder: bin/up";
        // Read as text, here/.. is the package's folder itself. On disk here already is that
        // folder, so the step up leads to its parent. Links have to be followed, not just tidied
        // as text. The message names up and not here: a link that stays inside is accepted.
        QTest::newRow("link through a link")
            << support::tarOf({program, {"here", 'l', {}, "."}, {"up", 'l', {}, "here/.."}})
            << "the package holds a link outside its folder: up";
        // The refusal names the link itself, so it comes before lib/x could be written through it.
        QTest::newRow("file through a link") << support::tarOf({program, {"lib", 'l', {}, "/tmp"}, {"lib/x", 'f', "x"}})
                                             << "the package holds a link outside its folder: lib";
        QTest::newRow("hard link") << support::tarOf({program, {"bin/copy", 'h', {}, "/etc/passwd"}})
                                   << "the package holds a hard link: bin/copy";
        QTest::newRow("device") << support::tarOf({program, {"dev/null", 'c'}})
                                << "the package holds a special file: dev/null";
        QTest::newRow("no program") << support::tarOf({{"share/x", 'f', "x"}})
                                    << "the package holds no program bin/pendra";
        // The new program is run before the switch, and its exit code ends up in the message.
        QTest::newRow("a program that does not run")
            << support::tarOf({{"bin/pendra", 'f', "#!/bin/sh\nexit 3\n", {}, 0755}})
            << "the new version does not run: it ended with 3";
        // Begins with the mark of a Linux binary but holds none. The text is split after \x7f
        // because a hex escape takes in all hex digits that follow, and the E of ELF is one. The
        // expected text stops at the colon, before the system's own words.
        QTest::newRow("a program for no machine") << support::tarOf({{"bin/pendra",
                                                                      'f',
                                                                      "\x7f"
                                                                      "ELF garbage",
                                                                      {},
                                                                      0755}})
                                                  << "the new version does not run: ";
        QTest::newRow("not a tar") << QByteArray("just text, signed all the same") << "the package is ";
        // 8 MB of zeros pack into a few kilobytes: more than ten times the package, the writing stops.
        QTest::newRow("a bomb") << support::tarOf({program, {"share/zeros", 'f', QByteArray(8 << 20, '\0')}})
                                << "the package unpacks to more than ";
        // Empty files take no room but a write through to the disk each: their number is bounded.
        std::vector<TarEntry> many = {program};
        // With the program already in the list, the loop brings the count to MAX_PACKAGE_ENTRIES
        // plus one, the smallest number that is too many.
        for (int i = 0; i < shell::MAX_PACKAGE_ENTRIES; ++i)
            many.push_back({QStringLiteral("share/empty-%1").arg(i), 'f', {}});
        QTest::newRow("more entries than a version holds")
            << support::tarOf(many)
            << QStringLiteral("the package holds more than %1 entries").arg(shell::MAX_PACKAGE_ENTRIES);
    }
    void hostilePackages()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, failure);
        support::Installation installation;
        const QStringList before = installation.listing();
        // Calls the step after the signature check directly, so the unpacking rules have to hold
        // by themselves, even for a package that was properly signed. why() is empty on success,
        // so a package that got installed fails the next line.
        const QString said = shell::installPackage(installation.layout, support::packageFile(package), "9.9.9").why();
        QVERIFY2(said.startsWith(failure), qPrintable(said));
        QCOMPARE(installation.listing(), before);
        QVERIFY(!QFileInfo::exists(installation.dir.filePath("lib/escaped")));
        // The very path that the absolute row names; a file here means the entry was written as
        // given.
        QVERIFY(!QFileInfo::exists("/tmp/pendra-escaped"));
    }

    // Two installations of one package at once (two updates, or the updater and scripts/install.sh):
    // one installs, the other is refused or finds it installed, and the installation runs.
    void twoInstallationsAtOnce()
    {
        support::Installation installation;
        const QString package = support::packageFile(support::versionPackage());
        const auto install = [&] { return shell::installPackage(installation.layout, package, "9.9.9").why(); };
        // Both run on threads of this one process, so a lock that belongs to the process as a
        // whole would not keep them apart. The lambda refers to local variables, which is fine
        // because both results are waited for just below.
        QFuture<QString> first = QtConcurrent::run(install);
        QFuture<QString> second = QtConcurrent::run(install);
        const QStringList said = {first.result(), second.result()};
        // A success has an empty text, so exactly one empty entry means exactly one installation.
        // Joining the two then leaves the text of the refused one alone.
        QCOMPARE(said.count(QString()), 1);
        const QString other = said.join("");
        QVERIFY2(
            other == "another installation of Pendra is in progress" || other == "version 9.9.9 is installed already",
            qPrintable(other));
        // Started through the current link and not from the version's folder, so the switch is
        // tested along with the files.
        QProcess program;
        program.start(installation.layout.currentProgram(), {"--version"});
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.readAllStandardOutput(), "Pendra 9.9.9\n");
        QCOMPARE(installation.listing().filter(".incoming"), QStringList());

        // While another process holds the installation, nothing is installed.
        support::Installation held;
        QProcess holder;
        // The flock command takes the lock on the root folder before it runs the shell, so the
        // echoed word cannot arrive until the lock is held. The sleep only has to outlast the
        // attempt below.
        holder.start("flock", {held.layout.root, "-c", "echo holding; sleep 30"});
        QVERIFY(holder.waitForReadyRead(10000));  // it holds the lock
        const QStringList before = held.listing();
        QCOMPARE(shell::installPackage(held.layout, package, "9.9.9").why(),
                 "another installation of Pendra is in progress");
        QCOMPARE(held.listing(), before);
        holder.kill();
        holder.waitForFinished();
    }

    // What an installation or a download that was cut off left in the root (a crash, a kill) goes
    // at the next installation; a download in progress, which holds a lock on its file, stays.
    void leftoversOfCutOffInstallationsGo()
    {
        support::Installation installation;
        const QString root = installation.layout.root;
        QDir().mkpath(root + "/.incoming-9.9.8-abcdef/bin");
        QFile stale(root + "/.download-AbC123");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Written and closed with no lock on it, which is what a killed download looks like.
        stale.write(QByteArray(1 << 20, 'p'));
        stale.close();
        QFile inProgress(root + "/.download-XyZ789");
        QVERIFY(inProgress.open(QIODevice::WriteOnly));
        // A lock of this kind lasts as long as the file is open and ends with the process, however
        // that ends. That is how a live download is told from a dead one with no record that could
        // go stale.
        QCOMPARE(::flock(inProgress.handle(), LOCK_SH), 0);

        shell::removeInterruptedInstalls(installation.layout);
        QVERIFY(!QFileInfo::exists(root + "/.incoming-9.9.8-abcdef"));
        QVERIFY(!QFileInfo::exists(root + "/.download-AbC123"));
        QVERIFY(QFileInfo::exists(root + "/.download-XyZ789"));
        // Closing the file lets go of the lock, so from here on it counts as a leftover too.
        // installPackage is then expected to clear it without a separate call to
        // removeInterruptedInstalls.
        inProgress.close();
        QCOMPARE(
            shell::installPackage(installation.layout, support::packageFile(support::versionPackage()), "9.9.9").why(),
            QString());
        QVERIFY(!QFileInfo::exists(root + "/.download-XyZ789"));
    }

    // The root and version are read off the program's own path: 2.5.1/bin/pendra under some root
    // gives that root and 2.5.1. currentProgram leads through the current link, so it still fits
    // after a switch to another version.
    void layoutOfTheProgram()
    {
        support::Installation installation;
        const auto layout = InstallLayout::ofProgram(installation.layout.versionFolder("2.5.1") + "/bin/pendra");
        QVERIFY(layout);
        QCOMPARE(layout->root, installation.layout.root);
        QCOMPARE(layout->version, "2.5.1");
        QCOMPARE(layout->currentProgram(), installation.layout.root + "/current/bin/pendra");
        QVERIFY(!InstallLayout::ofProgram(QCoreApplication::applicationFilePath()));  // a build folder
    }

    // The first start of a new version notes that it began; a second start that finds the note
    // goes back to the previous version. Coming up clears the note and removes older versions.
    void firstStartOfANewVersion()
    {
        support::Installation installation;
        const InstallLayout& layout = installation.layout;
        QVERIFY(shell::installPackage(layout, support::packageFile(support::versionPackage()), "9.9.9").ok());
        QCOMPARE(installation.current(), "9.9.9");
        // The first layout describes the running 2.5.1. The trial has to speak for the version
        // just installed, so it gets a copy with 9.9.9 in it.
        InstallLayout newLayout = layout;
        newLayout.version = "9.9.9";
        const UpdateTrial trial(newLayout);
        QVERIFY(trial.atStart().rollBackTo.isEmpty());             // the first start begins
        const UpdateTrial::StartDecision again = trial.atStart();  // it never came up
        QCOMPARE(again.rollBackTo, "2.5.1");
        QCOMPARE(again.reason,
                 "version 9.9.9 did not come up at its first start after the update; running version 2.5.1 again");
        // The switch back is already done when atStart returns; the caller only has to start the
        // program named by rollBackTo.
        QCOMPARE(installation.current(), "2.5.1");
        QVERIFY(trial.atStart().rollBackTo.isEmpty());  // the note is gone

        // Installed again, it comes up: 2.5.1 stays, an older one goes.
        QDir().mkpath(layout.versionFolder("2.4.0") + "/bin");
        // This succeeds although 9.9.9 was installed once before, so going back must have left it
        // no longer counted as installed.
        QVERIFY(shell::installPackage(layout, support::packageFile(support::versionPackage()), "9.9.9").ok());
        QVERIFY(trial.atStart().rollBackTo.isEmpty());
        // 9.9.9 is running and 2.5.1 is the way back, so 2.4.0 is the only one that may go.
        QCOMPARE(trial.cameUp(),
                 "version 9.9.9 came up after the update; version 2.5.1 is kept; removed older versions: 2.4.0");
        // Keeps only the paths without a slash, that is, what lies directly in the root.
        QCOMPARE(installation.listing().filter(QRegularExpression("^[^/]+$")),
                 QStringList({"2.5.1", "9.9.9", "current"}));
        // With the note cleared, later starts are ordinary: nothing to go back to, and cameUp has
        // nothing to report.
        QVERIFY(trial.atStart().rollBackTo.isEmpty());
        QVERIFY(trial.cameUp().isEmpty());
    }

    // The watcher: one installation however often apply is pressed; a failure shows and frees the
    // buttons; a later check that finds none keeps the offer; a re-check before the download that
    // finds none installs the offer found earlier.
    void watcher()
    {
        UpdateFixture u;
        u.signIn();
        QByteArray package = support::versionPackage();
        u.offer(package, u.keys.signatureText(package));
        UpdateWatcher watcher(&u.flow);
        // In milliseconds, short enough for several repeated checks to happen within the test.
        watcher.setPeriod(100);
        watcher.start();
        QTRY_COMPARE(watcher.version(), "9.9.9");
        u.f.kvarn.scripts[CHECK_PATH] = {{204, {}}};
        const int checks = u.requestsTo(CHECK_PATH);
        // Waits for two more checks and not one: the first only shows that the server was asked,
        // while by the second the watcher has had time to deal with the 204 before it.
        QTRY_VERIFY(u.requestsTo(CHECK_PATH) > checks + 1);
        QCOMPARE(watcher.version(), "9.9.9");  // a later none keeps the offer

        // The download itself succeeds with a 200, so the failure has to come from the signature
        // check.
        u.f.kvarn.scripts["/packages/pendra-9.9.9.tar.gz"] = {{200, "damaged"}};
        watcher.apply();
        // The second press must do nothing. busy() is true as soon as apply returns, before any
        // answer has arrived, and the count of one package request below proves that the press was
        // dropped.
        watcher.apply();
        QVERIFY(watcher.busy());
        QTRY_VERIFY(!watcher.busy());
        QCOMPARE(u.requestsTo("/packages/pendra-9.9.9.tar.gz"), 1);
        QCOMPARE(watcher.error(), "the package's signature does not match");
        QCOMPARE(u.errors, QStringList({"Aktualizace selhala: the package's signature does not match"}));

        // Only the package is put right; the check still answers 204. The installation below
        // therefore uses the offer found earlier.
        u.f.kvarn.scripts["/packages/pendra-9.9.9.tar.gz"] = {{200, package}};
        watcher.apply();
        // The old error goes as soon as a new attempt starts, not when it ends.
        QVERIFY(watcher.error().isEmpty());
        QTRY_COMPARE(u.restarts, 1);
        QVERIFY(watcher.busy());  // the program is ending
        QCOMPARE(u.installation.current(), "9.9.9");

        watcher.dismiss();
        QVERIFY(watcher.version().isEmpty());
    }

    // A re-check that fails is logged and the earlier offer is installed; a failed restart is
    // reported with the installation done.
    void reCheckFailsAndRestartFails()
    {
        UpdateFixture u;
        u.signIn();
        const QByteArray package = support::versionPackage();
        u.offer(package, u.keys.signatureText(package));
        const std::optional<UpdateInfo> found = u.f.run(u.flow.checkForUpdate());
        QVERIFY(found);
        // Changed after the first check, so it is the re-check inside applyUpdate that meets the
        // 500.
        u.f.kvarn.scripts[CHECK_PATH] = {{500, {}}};
        u.restartFailure = "no program";
        // applyUpdate returns a failure although the new version is in place, as the last line of
        // the test confirms. A caller must not read a failure as nothing having changed.
        QCOMPARE(failureOf(u.flow.applyUpdate(*found)),
                 "the update is installed, but the program could not be restarted: no program");
        QCOMPARE(u.warnings,
                 QStringList({"Opětovná kontrola aktualizace před stažením selhala: update endpoint did not "
                              "respond with a successful status code"}));
        QCOMPARE(u.installation.current(), "9.9.9");
    }

    // The update window shows itself only with an offer. A failed installation shows its text and
    // frees the buttons, in every view: they share one offer; Escape closes the window and puts the
    // offer off everywhere, also against a check that was under way.
    void updateWindowAndBanner()
    {
        UpdateFixture u;
        u.signIn();
        u.f.kvarn.scripts[CHECK_PATH] = {{204, {}}};
        {
            // Lives in its own block, so its window is gone before the second half begins. The one
            // check it makes still counts in u, which matters for the total at the end.
            support::AppFixture app(nullptr, &u.flow);
            bool shown = false;
            app.desktop.on("show_update", [&shown] { shown = true; });
            auto window = app.window(pendra::WindowId::Update);
            QTRY_COMPARE(u.requestsTo(CHECK_PATH), 1);
            // That something does not happen can only be seen by waiting: this gives a mistaken
            // show_update time to arrive.
            QTest::qWait(100);
            QVERIFY(!shown);
        }

        // The signature is for a proper package but the server sends other bytes, so the offer
        // looks fine and the installation fails.
        u.offer("damaged", u.keys.signatureText(support::versionPackage()));
        support::AppFixture app(nullptr, &u.flow);
        QStringList said;
        for (const char* name : {"show_update", "hide_update"})
            app.desktop.on(name, [&said, name] { said << name; });
        auto window = app.window(pendra::WindowId::Update);
        // The window only asks the desktop to be shown; here that request is just recorded, and
        // the test shows the window itself.
        QTRY_COMPARE(said, QStringList({"show_update"}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(support::findAccessible(window.get(),
                                         "Je dostupná verze v9.9.9. Chceš ji nainstalovat a restartovat aplikaci?",
                                         QAccessible::StaticText)
                     .size(),
                 size_t(1));
        QVERIFY(support::press(window.get(), "Aktualizovat"));
        const QString failed = "Aktualizace selhala: the package's signature does not match";
        QTRY_COMPARE(support::findAccessible(window.get(), failed, QAccessible::StaticText).size(), size_t(1));
        // The button can be pressed again after the failure, so the user can retry without
        // reopening the window.
        QVERIFY(support::findAccessible(window.get(), "Aktualizovat")[0]->state().disabled == false);

        // Opened only after the failed attempt, so the offer it shows must have outlived that
        // failure.
        auto panel = app.window(pendra::WindowId::Panel);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QTRY_COMPARE(
            support::findAccessible(panel.get(), "Nová verze v9.9.9 je k dispozici", QAccessible::StaticText).size(),
            size_t(1));
        auto main = app.window(pendra::WindowId::Main);
        main->show();
        QTRY_COMPARE(
            support::findAccessible(main.get(), "Nová verze v9.9.9 je k dispozici", QAccessible::StaticText).size(),
            size_t(1));
        // The main window takes the activation when shown, and may take it again while its view
        // loads (late on a loaded machine): the update window asks until it holds it.
        QTRY_VERIFY_WITH_TIMEOUT((window->requestActivate(), window->isActive()), 10000);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // Compared without waiting, so hide_update has to be sent while the key press is being
        // handled.
        QCOMPARE(said, QStringList({"show_update", "hide_update"}));
        QTRY_VERIFY(support::findAccessible(window.get(), "Aktualizovat").empty());
        QTRY_VERIFY(
            support::findAccessible(panel.get(), "Nová verze v9.9.9 je k dispozici", QAccessible::StaticText).empty());
        // One check from the first block and one each from the update window, the panel and the
        // main window make four. The server still offers 9.9.9 to the late ones, and the next line
        // shows that this does not bring the dismissed window back.
        QTRY_VERIFY(u.requestsTo(CHECK_PATH) >= 4);  // every view has looked
        QCOMPARE(said, QStringList({"show_update", "hide_update"}));
    }

    // One update at a time in the program: the views share the offer, the busy state and the
    // failure, and applying from two views at once starts one installation.
    void theViewsShareOneUpdate()
    {
        UpdateFixture u;
        u.signIn();
        const QByteArray package = support::versionPackage();
        u.offer(package, u.keys.signatureText(package));
        UpdateWatcher panel(&u.flow);
        UpdateWatcher window(&u.flow);
        // Only one of the two watchers is started. The other gets the offer through the flow they
        // share, without asking the server.
        panel.start();
        QTRY_COMPARE(window.version(), "9.9.9");
        panel.apply();
        window.apply();
        // The installation was started from the panel or dropped as a second press, yet this
        // watcher is busy too, because the state belongs to the flow.
        QVERIFY(window.busy());
        QTRY_COMPARE(u.restarts, 1);
        QCOMPARE(u.requestsTo("/packages/pendra-9.9.9.tar.gz"), 1);
        QCOMPARE(u.installation.current(), "9.9.9");
    }

    // The package and the server's answer that scripts/package.sh made of this build install here
    // (run by tests/shell/package_check.sh, which names them; skipped when run alone).
    void packageOfTheScript()
    {
        const QString package = qEnvironmentVariable("PENDRA_PACKAGE_ANSWER");
        if (package.isEmpty())
            QSKIP("run by package_check.sh");
        QFile answerFile(package);
        QVERIFY(answerFile.open(QIODevice::ReadOnly));
        // The running version is given as 2.5.0, and the installation below is made with the same
        // one, so the packaged version has to be higher than that to count as an offer.
        const UpdateAnswer answer =
            readUpdateAnswer(200, answerFile.readAll(), {"linux", buildArchitecture(), "tar", "2.5.0"});
        QVERIFY(std::holds_alternative<UpdateInfo>(answer));
        const UpdateInfo update = std::get<UpdateInfo>(answer);
        // Takes the part of the address after the last slash as the file name and looks for it
        // beside the answer file, so nothing is downloaded.
        const QString packageFile = QFileInfo(package).absolutePath() + '/' + update.url.section('/', -1);
        QVERIFY(QFileInfo::exists(packageFile));
        QFile key(qEnvironmentVariable("PENDRA_PACKAGE_KEY"));
        QVERIFY(key.open(QIODevice::ReadOnly));

        support::Installation installation({}, "2.5.0");
        // The whole text of the key file is encoded as base64 before it is handed over, since
        // installSignedPackage takes the key in that form.
        QCOMPARE(shell::installSignedPackage(installation.layout, key.readAll().toBase64(), packageFile,
                                             update.signature, update.version)
                     .why(),
                 QString());
        QCOMPARE(installation.current(), update.version);
        const QString tree = installation.layout.versionFolder(update.version);
        QVERIFY(QFileInfo(tree + "/bin/pendra").isExecutable());
        // The size check makes sure that a real library was packed, not an empty file or a link
        // that leads nowhere.
        QVERIFY(QFileInfo(tree + "/lib/pendra/libpendra-desktop.so").size() > 1'000'000);
        QVERIFY(QFileInfo::exists(tree + "/share/icons/hicolor/scalable/apps/cz.pendra.desktop.svg"));
    }

    // The time limit is for the whole exchange: a server that accepts and never answers fails it.
    void aSilentServerFailsTheTimeLimit()
    {
        UpdateFixture u;
        QTcpServer silent;
        // Listening is enough for the system to complete connections; no code here ever reads or
        // answers, so the client is left waiting in the TLS handshake. The port is whichever one
        // was free.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Updater updater(
            u.f.network,
            {QStringLiteral("https://127.0.0.1:%1/u").arg(silent.serverPort()), {"linux", "x86_64", "tar", "2.5.1"}},
            {});
        // 300 milliseconds for the whole exchange. The install step was left empty above because a
        // check never gets to it.
        QVERIFY(failureOf(updater.check({}, 300)).startsWith("the update endpoint could not be reached: "));
    }

    // Only HTTPS addresses are used, for the check and for the package.
    void onlyHttps()
    {
        UpdateFixture u;
        u.signIn();
        // Nothing has to listen at this address: the scheme is refused first, so the message is
        // about HTTPS and not about a failed connection.
        Updater plain(u.f.network,
                      {"http://127.0.0.1:1/api/pendra/update/{{target}}", {"linux", "x86_64", "tar", "2.5.1"}}, {});
        QCOMPARE(failureOf(plain.check({}, 1000)), "the update endpoint is not an HTTPS address");
        // Made by hand and given straight to the updater, which shows that the download checks the
        // address itself and does not rely on the check having done so.
        UpdateInfo update{"9.9.9", {}, "http://127.0.0.1:1/p.tar.gz", "x"};
        QCOMPARE(failureOf(u.updater.downloadAndInstall(update)), "the package's address is not an HTTPS address");
    }
};

// The window tests need a full GUI application object, so the main without one will not do here.
QTEST_MAIN(UpdateTest)
#include "tst_update.moc"
