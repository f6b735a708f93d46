/*
 * Fetches an update offer over HTTPS, downloads the offered package to a temporary file, passes it
 * to an installer, and keeps the offer, busy flag and last error that views show. Checking and
 * applying both go through query, which gets a token without user interaction and hands it to the
 * updater. Failures travel upwards as results until the flow logs them. The flow's check and apply
 * hold a guarded pointer across their waits, because the flow may be gone when they resume.
 */
#include "updater.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryFile>
#include <sys/file.h>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "auth_service.h"
#include "credential_request.h"
#include "log_categories.h"

namespace pendra {

namespace {

// Bounds the time without progress, not the whole download, so a slow but steady transfer may take
// longer than a minute.
constexpr int DOWNLOAD_STALL_LIMIT_MS = 60'000;
constexpr qint64 LARGEST_PACKAGE = 512LL * 1024 * 1024;

bool secure(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

Updater::Updater(QNetworkAccessManager& network, Settings settings, Install install)
    : m_network(network)
    , m_settings(std::move(settings))
    , m_install(std::move(install))
{
}

QCoro::Task<Result<std::optional<UpdateInfo>>> Updater::check(Headers headers, int timeoutMs)
{
    // Strict parsing makes a malformed filled-in address invalid, so the test below refuses it
    // instead of Qt correcting it.
    const QUrl endpoint(filledEndpoint(m_settings.endpoint, m_settings.target), QUrl::StrictMode);
    if (!secure(endpoint))
        co_return Failure{QStringLiteral("the update endpoint is not an HTTPS address")};
    QNetworkRequest request(endpoint);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // Set after the caller's headers, so it replaces an Accept header among them.
    request.setRawHeader("Accept", "application/json");
    // The headers carry the session token.
    std::unique_ptr<QNetworkReply> reply(sendWithCredential(m_network, request, "GET"));
    // The limit is for the whole exchange, not only for a silence in it.
    QTimer::singleShot(timeoutMs, reply.get(), [r = reply.get()] { r->abort(); });
    co_await endOf{*reply};
    if (const Result<> answered = answerOf(*reply); !answered)
        co_return Failure{"the update endpoint could not be reached: " + answered.why()};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const UpdateAnswer answer = readUpdateAnswer(status, reply->readAll(), m_settings.target);
    if (status == 204)
        qCInfo(lcApi).noquote() << "update endpoint returned 204 No Content";
    if (const auto* failure = std::get_if<UpdateFailure>(&answer))
        co_return Failure{failure->message};
    if (const auto* update = std::get_if<UpdateInfo>(&answer))
        co_return std::optional(*update);
    // Neither a failure nor an offer: the check succeeded and there is nothing to install, which
    // callers must keep apart from a failed check.
    co_return std::optional<UpdateInfo>();
}

QCoro::Task<Result<>> Updater::downloadAndInstall(UpdateInfo update)
{
    const QUrl url(update.url, QUrl::StrictMode);
    if (!secure(url))
        co_return Failure{QStringLiteral("the package's address is not an HTTPS address")};
    // Tested before the path is built: with an empty folder the template below would point into
    // the filesystem root.
    if (m_settings.downloads.isEmpty())
        co_return Failure{QStringLiteral("this copy of the program is not installed in a way that can be updated")};
    // Qt replaces the X's with a unique ending and deletes the file when this object goes, so
    // every return below also removes the package.
    QTemporaryFile file(m_settings.downloads + "/.download-XXXXXX");
    if (!file.open())
        co_return Failure{"the package cannot be stored: " + file.errorString()};
    // While it is held, the removal of what cut-off downloads left behind leaves it alone.
    ::flock(file.handle(), LOCK_SH);
    // Unlike the check, this request is given no session token.
    QNetworkRequest request(url);
    request.setTransferTimeout(DOWNLOAD_STALL_LIMIT_MS);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    QString stored;  // why the package could not be stored, if it could not
    const auto store = [&file, &stored, r = reply.get()] {
        const QByteArray piece = r->readAll();
        // Tested before writing, so the file never grows past the limit: with 536,870,000 bytes
        // stored, a piece of 1,000 would exceed 536,870,912 and is dropped. A total of exactly the
        // limit passes.
        if (file.size() + piece.size() > LARGEST_PACKAGE)
            stored = QStringLiteral("the package is larger than %1 MB").arg(LARGEST_PACKAGE / (1024 * 1024));
        else if (file.write(piece) != piece.size())
            stored = QStringLiteral("the package cannot be stored: ") + file.errorString();
        if (!stored.isEmpty())
            r->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), store);
    co_await endOf{*reply};
    if (stored.isEmpty() && reply->error() == QNetworkReply::NoError)
        store();  // what came with the end
    // Comes before the network error, because the abort in store sets one too and would hide the
    // real reason.
    if (!stored.isEmpty())
        co_return Failure{"the package could not be downloaded: " + stored};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        co_return Failure{"the package could not be downloaded: " + reply->errorString()};
    if (status < 200 || status > 299)
        co_return Failure{QStringLiteral("the package could not be downloaded: HTTP status %1").arg(status)};
    // The installer opens the package by name, so bytes still in this object's buffer would be
    // missing for it.
    if (!file.flush())
        co_return Failure{"the package cannot be stored: " + file.errorString()};
    // The worker gets its own copies of the installer and the update. The wait below keeps the
    // temporary file alive until the installer is done.
    QFuture<Result<>> installing =
        QtConcurrent::run([install = m_install, path = file.fileName(), update] { return install(path, update); });
    const Result<> installed = co_await installing;
    if (!installed)
        co_return Failure{installed.why()};
    co_return {};
}

QCoro::Task<Result<std::optional<UpdateInfo>>> UpdateFlow::query()
{
    if (!m_services.auth || !m_services.updater) {
        qCDebug(lcApi) << "no update check: this program does not update itself";
        co_return std::optional<UpdateInfo>();
    }
    const std::optional<QString> token = co_await m_services.auth->trySilent();
    if (!token)
        co_return std::optional<UpdateInfo>();  // a check never opens the browser
    const Updater::Headers headers = {{QByteArray("Authorization"), "Bearer " + token->toUtf8()}};
    co_return co_await m_services.updater->check(headers, CHECK_TIME_LIMIT_MS);
}

QCoro::Task<std::optional<UpdateInfo>> UpdateFlow::checkForUpdate()
{
    Result<std::optional<UpdateInfo>> found = co_await query();
    if (!found) {
        qCWarning(lcApi).noquote() << QStringLiteral("Kontrola aktualizací selhala: ") + found.why();
        co_return std::nullopt;
    }
    co_return std::move(found).value();
}

QCoro::Task<Result<>> UpdateFlow::applyUpdate(UpdateInfo found)
{
    // The held offer may be hours old. If this finds 1.3 while 1.2 is held, 1.3 is installed; if
    // it fails or finds none, the held 1.2 still is.
    const Result<std::optional<UpdateInfo>> fresh = co_await query();
    if (!fresh)
        qCWarning(lcApi).noquote() << QStringLiteral("Opětovná kontrola aktualizace před stažením selhala: ") +
                                          fresh.why();
    if (!m_services.updater)
        co_return Failure{QStringLiteral("this build does not update itself")};
    const Result<> installed = co_await m_services.updater->downloadAndInstall(fresh && *fresh ? **fresh : found);
    if (!installed)
        co_return installed;
    // On success the program is ending: this returns to an event loop that is about to stop.
    const Result<> restarted =
        m_services.restart ? m_services.restart() : Result<>(Failure{"the program cannot restart itself"});
    if (!restarted)
        co_return Failure{"the update is installed, but the program could not be restarted: " + restarted.why()};
    co_return {};
}

QCoro::Task<> UpdateFlow::check(bool keepOffer)
{
    QPointer<UpdateFlow> self(this);
    const int dismissals = m_dismissals;
    std::optional<UpdateInfo> found = co_await checkForUpdate();
    // A later none does not take a held offer away, and a check that began before the user put
    // the offer off does not bring it back.
    if (!self || (keepOffer && !found) || dismissals != m_dismissals)
        co_return;
    // Two empty offers, or two with the same version, count as the same. The new one is stored
    // even then, so its other details are refreshed without a signal. The version is compared only
    // when both exist.
    const bool same = found.has_value() == m_offer.has_value() && (!found || found->version == m_offer->version);
    m_offer = std::move(found);
    if (!same)
        emit changed();
}

QCoro::Task<> UpdateFlow::apply()
{
    if (!m_offer || m_busy)
        co_return;
    m_error.clear();
    m_busy = true;
    // Sent before the first wait, so views can show the busy state during the download.
    emit changed();
    QPointer<UpdateFlow> self(this);
    // The offer is copied into the coroutine's parameter, so a dismissal or a new check meanwhile
    // does not alter what is being applied.
    const Result<> applied = co_await applyUpdate(*m_offer);
    if (applied || !self)
        co_return;  // the program is restarting: busy stays
    qCCritical(lcApi).noquote() << QStringLiteral("Aktualizace selhala: ") + applied.why();
    m_error = applied.why();
    m_busy = false;
    emit changed();
}

void UpdateFlow::dismiss()
{
    // Makes a check that is still waiting discard its result: it started with, say, 2 and now
    // finds 3. An apply already running is not stopped, and busy stays as it is.
    ++m_dismissals;
    m_offer.reset();
    m_error.clear();
    emit changed();
}

}  // namespace pendra
