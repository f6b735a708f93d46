#pragma once
// Keeps the project, requirement and task names of the tracked requests in step with the server.
// Never opens the browser: it runs only with a token that a silent refresh can give.

#include <QString>

#include <QCoro/QCoroTask>

namespace pendra {

class AuthService;
class Backend;
class Store;

class NameRefresher {
public:
    NameRefresher(Store& store, Backend& backend, AuthService& auth)
        : m_store(store)
        , m_backend(backend)
        , m_auth(auth)
    {
    }

    // Scope "auto": the tracked requests; "manual" adds history finished in the last 14 days.
    QCoro::Task<> refreshNames(QString scope);
    bool running() const { return m_running; }

private:
    Store& m_store;
    Backend& m_backend;
    AuthService& m_auth;
    bool m_running = false;
};

}  // namespace pendra
