#pragma once
// Turning a request named by number or by a "pendra:" link into an action.

#include <QObject>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "actions.h"
#include "state.h"
#include "ticket_text.h"

namespace pendra {

class Backend;
class Store;

// Activates requests named by number: looks their names up first (signing in when needed).
class RequestActivator {
public:
    struct Services {
        Store& store;
        Backend& backend;
        // Signs in when sign-in is configured. Empty: nothing to do.
        std::function<QCoro::Task<Result<>>()> ensureAuthenticated;
    };

    explicit RequestActivator(Services services)
        : m_services(std::move(services))
    {
    }

    // A failure's words are for the user.
    QCoro::Task<Result<>> activateByNumber(QString text);
    QCoro::Task<Result<>> activateFromLink(QString text, bool solo);

private:
    // The request's names from the back end (signing in first when needed).
    QCoro::Task<Result<AssignableRequest>> lookUp(QString tno);
    // Opens the request as a link does: activates it (alone when `solo`), tracked or not.
    void open(const AssignableRequest& request, bool solo);

    Services m_services;
};

// The deep-link handler: every URL handed to the program goes through `handle`; failures only
// leave a warning in the console.
class DeepLinkHandler : public QObject {
    Q_OBJECT
public:
    DeepLinkHandler(RequestActivator& activator, std::function<bool()> solo, QObject* parent = nullptr);

    void handle(const QString& url);
    void handleAll(const QStringList& urls);

private:
    QCoro::Task<> run(QString url, QString tno);

    RequestActivator& m_activator;
    std::function<bool()> m_solo;
};

}  // namespace pendra
