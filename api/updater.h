#pragma once
// The updater: asks the company server for a newer version and downloads and installs it; and the
// program's side of updating (when to ask, with which token, what a failure logs).

#include <QList>
#include <QNetworkAccessManager>
#include <functional>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "update_exchange.h"

namespace pendra {

class AuthService;

// A failed check, download or installation, with the updater's text.
struct UpdateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Updater {
public:
    struct Settings {
        QString endpoint;  // with the placeholders of filledEndpoint
        UpdateTarget target;
    };
    // Verifies the downloaded package against the update's signature and installs it: empty on
    // success, otherwise why not. Runs on a worker thread.
    using Install = std::function<QString(const QByteArray& package, const UpdateInfo& update)>;
    using Note = std::function<void(const QString&)>;

    Updater(QNetworkAccessManager& network, Settings settings, Install install, Note note = {});

    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // The update the server offers, or none; throws UpdateError.
    QCoro::Task<std::optional<UpdateInfo>> check(Headers headers, int timeoutMs);
    // Throws UpdateError; the installation is unchanged then.
    QCoro::Task<> downloadAndInstall(UpdateInfo update);

private:
    QNetworkAccessManager& m_network;
    Settings m_settings;
    Install m_install;
    Note m_note;
};

// When to ask for an update and how to apply one, for every view that offers it.
class UpdateFlow {
public:
    struct Services {
        AuthService* auth = nullptr;  // none: never signed in, so never an offer
        Updater* updater = nullptr;   // none: this build does not update itself
        // Starts the installed program and ends this one: empty when it did, otherwise why not.
        std::function<QString()> restart;
        std::function<void(const QString&)> warn;  // the native log at warn level
        std::function<void(const QString&)> error;  // … and at error level
    };
    explicit UpdateFlow(Services services) : m_services(std::move(services)) {}

    static constexpr int CHECK_TIME_LIMIT_MS = 15'000;
    static constexpr int RECHECK_MS = 3'600'000;

    // The offer, or none: a failure is logged as a warning, never passed on.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate();
    // Installs the update found earlier (or the one a fresh check finds) and restarts the program.
    // Throws UpdateError when installing or restarting failed.
    QCoro::Task<> applyUpdate(UpdateInfo found);

    void logWarn(const QString& text) const;
    void logError(const QString& text) const;

private:
    QCoro::Task<std::optional<UpdateInfo>> query();

    Services m_services;
};

}  // namespace pendra
