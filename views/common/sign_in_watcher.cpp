/*
 * Keeps one view's answer to whether the user is signed in. It starts unknown and a check, run as
 * soon as the service is attached, settles it. Later answers go through the one setter, which
 * notifies the view.
 */
#include "sign_in_watcher.h"

#include "auth_service.h"

namespace pendra {

SignInWatcher::SignInWatcher(QObject* parent)
    : QObject(parent)
{
}

SignInWatcher::SignInWatcher(AuthService* auth, QObject* parent)
    : QObject(parent)
{
    watch(auth);
}

void SignInWatcher::connectParts()
{
    watch(parts().auth);
}

void SignInWatcher::watch(AuthService* auth)
{
    m_auth = auth;
    // A sign-in that another part of the program started (a request that needed the server)
    // signs this view in too, and a sign-out signs it out.
    if (m_auth)
        connect(m_auth, &AuthService::userChanged, this, [this] {
            // While the answer is unknown, a change that brings no user is ignored and the check
            // decides. Once it is known, true or false, a change is taken either way.
            if (m_loggedIn || m_auth->currentUser())
                setLoggedIn(m_auth->currentUser().has_value());
        });
    check();
}

void SignInWatcher::setLoggedIn(bool value)
{
    m_loggedIn = value;
    emit changed();
}

QCoro::Task<> SignInWatcher::check()
{
    // With no service, or one that is not configured, the view counts as signed in and no token is
    // asked for.
    if (!m_auth || !m_auth->isConfigured() || m_auth->currentUser()) {
        setLoggedIn(true);
        co_return;
    }
    const auto token = co_await m_auth->trySilent();
    setLoggedIn(token && m_auth->currentUser().has_value());
}

QCoro::Task<bool> SignInWatcher::signIn()
{
    if (m_busy || !m_auth)
        co_return false;
    // Set before the first wait, so a second click meanwhile returns false at once.
    m_busy = true;
    m_error.clear();
    emit changed();
    if (const Result<QString> token = co_await m_auth->ensureToken(); !token) {
        // A failure of kind Desktop, or one without a text, shows the general message instead.
        const bool forTheUser = token.failure().kind != Failure::Kind::Desktop && !token.why().isEmpty();
        m_error = forTheUser ? token.why() : QStringLiteral("Přihlášení selhalo.");
    }
    m_busy = false;
    setLoggedIn(m_auth->currentUser().has_value());
    co_return *m_loggedIn;
}

QString SignInWatcher::userName() const
{
    const auto user = m_auth ? m_auth->currentUser() : std::nullopt;
    return user ? displayName(*user) : QString();
}

QCoro::Task<> SignInWatcher::signOut()
{
    if (!m_auth)
        co_return;
    co_await m_auth->logout();
    setLoggedIn(false);
}

}  // namespace pendra
