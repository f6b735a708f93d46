#pragma once
// The sign-in as the program assembles it, with fake Google and Kvarn servers and a browser.

#include <QEventLoop>
#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include "api_client.h"
#include "auth_service.h"
#include "fake_servers.h"
#include "oauth_receiver.h"
#include "shell_fixture.h"
#include "secret_store.h"
#include "shell_signin.h"

namespace support {

struct SigninFixture {
    static TestTls& tls()
    {
        static TestTls shared;
        return shared;
    }

    ShellFixture shell;
    pendra::shell::OauthState oauth;
    pendra::shell::SecretStore secrets{"cz.pendra.desktop"};
    QNetworkAccessManager network;
    pendra::shell::ShellSignin signin{oauth, network, secrets, [this](const QString& url) { return shell.open(url); }};
    FakeGoogle google{tls()};
    FakeKvarn kvarn{tls()};
    Browser browser;
    qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    pendra::AuthService auth{{kvarn.origin() + "/", google.clientId, google.clientSecret, google.domain,
                              google.origin() + "/o/oauth2/v2/auth", google.origin() + "/token"},
                             signin,
                             network,
                             [this] { return nowMs; }};
    pendra::ApiClient api{auth, network, kvarn.origin()};

    explicit SigninFixture(pendra::shell::WaitLimits limits = {20'000, 50, 2000, 8192, 16})
        : oauth(limits)
    {
        network.setTransferTimeout(2000);  // the program's 30 s limit on server calls, shorter
        shell.onOpen = [this](const QString& url) { browser.open(QUrl(url)); };
    }

    // The form through the token relay, to the address given; the answer's body once it came.
    pendra::Result<QString> relay(const QString& tokenUrl, const std::map<QString, QString>& form)
    {
        return support::answered(signin.tokenRequest(QUrl(tokenUrl, QUrl::StrictMode), form));
    }

    // Runs a task to its end, with the event loop turning meanwhile, and passes on its failure
    // (QCoro::waitFor would wait forever for a task that throws).
    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        QEventLoop loop;
        bool done = false;
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
        auto wrapper = [&]() -> QCoro::Task<> {
            try {
                if constexpr (std::is_void_v<T>)
                    co_await std::move(task);
                else
                    result = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        auto running = wrapper();
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*result);
    }
};

// The message of the exception a task ends with, or "" when it succeeds.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        SigninFixture::run(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Why a task that answers with a Result failed, or "" when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<pendra::Result<T>> task)
{
    return SigninFixture::run(std::move(task)).why();
}

}  // namespace support
