#pragma once
// The updater: asks the company server for a newer version and downloads and installs it; and the
// program's side of updating (when to ask, with which token, what a failure logs).

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>

#include "result.h"

#include <QCoro/QCoroTask>

#include "update_exchange.h"

namespace pendra {

class AuthService;

class Updater {
public:
    struct Settings {
        QString endpoint;  // with the placeholders of filledEndpoint
        UpdateTarget target;
        // Where a package is downloaded to (the installation's root, so that it is unpacked on the
        // same disk); empty: this copy is not installed in a way that can be updated.
        QString downloads = {};
    };
    // Verifies the downloaded package file against the update's signature and installs it, or says
    // why not. Runs on a worker thread.
    using Install = std::function<Result<>(const QString& packageFile, const UpdateInfo& update)>;

    Updater(QNetworkAccessManager& network, Settings settings, Install install);

    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // The update the server offers, or none; or why the check failed.
    QCoro::Task<Result<std::optional<UpdateInfo>>> check(Headers headers, int timeoutMs);
    // Downloads the package into a file of its own beside the installation, never holding it in
    // memory, and installs it; or says why not, and the installation is unchanged then.
    QCoro::Task<Result<>> downloadAndInstall(UpdateInfo update);

private:
    QNetworkAccessManager& m_network;
    Settings m_settings;
    Install m_install;
};

// When to ask for an update and how to apply one, and the program's one update state that every
// view shows: the offer, whether it is being applied, the last failure. One apply at a time.
class UpdateFlow : public QObject {
    Q_OBJECT

public:
    struct Services {
        AuthService* auth = nullptr;  // none: never signed in, so never an offer
        Updater* updater = nullptr;   // none: this build does not update itself
        // Starts the installed program and ends this one, or says why it did not.
        std::function<Result<>()> restart;
    };
    explicit UpdateFlow(Services services)
        : m_services(std::move(services))
    {
    }

    const std::optional<UpdateInfo>& offer() const { return m_offer; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    // Checks and keeps what was found; with `keepOffer`, a check that finds none leaves a held
    // offer in place.
    QCoro::Task<> check(bool keepOffer);
    // Applies the held offer; nothing while there is none or one is being applied. A failure is
    // logged and kept as the error; on success the program restarts, and busy stays.
    QCoro::Task<> apply();
    // Forgets the offer and the failure.
    void dismiss();

    static constexpr int CHECK_TIME_LIMIT_MS = 15'000;
    static constexpr int RECHECK_MS = 3'600'000;

    // The offer, or none: a failure is logged as a warning, never passed on.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate();
    // Installs the update found earlier (or the one a fresh check finds) and restarts the program;
    // or says why installing or restarting failed.
    QCoro::Task<Result<>> applyUpdate(UpdateInfo found);

signals:
    void changed();

private:
    QCoro::Task<Result<std::optional<UpdateInfo>>> query();

    Services m_services;
    std::optional<UpdateInfo> m_offer;
    bool m_busy = false;
    QString m_error;
    int m_dismissals = 0;
};

}  // namespace pendra
