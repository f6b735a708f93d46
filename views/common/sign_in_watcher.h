#pragma once
// Whether the user is signed in, as one view sees it, and its sign-in button's action.

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#include <QCoro/QCoroTask>

#include "view_engine.h"

namespace pendra {

class AuthService;

class SignInWatcher : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Unknown (undefined) until the first check has ended, then true or false.
    Q_PROPERTY(QVariant loggedIn READ loggedIn NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The signed-in user's name; empty when there is none.
    Q_PROPERTY(QString userName READ userName NOTIFY changed)

public:
    explicit SignInWatcher(QObject* parent = nullptr);
    // For a view outside QML and for tests; null: sign-in is not part of this program.
    explicit SignInWatcher(AuthService* auth, QObject* parent = nullptr);

    QVariant loggedIn() const { return m_loggedIn ? QVariant(*m_loggedIn) : QVariant(); }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString userName() const;

    Q_INVOKABLE void recheck() { check(); }
    Q_INVOKABLE void login() { signIn(); }
    Q_INVOKABLE void logout() { signOut(); }

    QCoro::Task<> check();
    QCoro::Task<bool> signIn();
    QCoro::Task<> signOut();

signals:
    void changed();

private:
    void connectParts() override;
    // Watches the sign-in of this service (none: sign-in is not part of this program) and checks it.
    void watch(AuthService* auth);
    void setLoggedIn(bool value);

    AuthService* m_auth = nullptr;
    std::optional<bool> m_loggedIn;
    bool m_busy = false;
    QString m_error;
};

}  // namespace pendra
