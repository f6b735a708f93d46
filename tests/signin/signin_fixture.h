#pragma once
// The sign-in as the program assembles it, with fake Google and Kvarn servers and a browser.

#include <QNetworkAccessManager>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include "api_client.h"
#include "auth_service.h"
#include "fake_servers.h"
#include "oauth_receiver.h"
#include "shell_fixture.h"
#include "secret_store.h"
#include "shell_signin.h"
#include "task_end.h"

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

    // Runs a task to its end, with the event loop turning meanwhile.
    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        return endOf(std::move(task));
    }
};

// What a task that answers with a Result gave; its failure fails the test.
template <typename T>
T valueOf(QCoro::Task<pendra::Result<T>> task, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    pendra::Result<T> result = SigninFixture::run(std::move(task));
    if (!result) {
        QTest::qFail(qPrintable("failed: " + result.why()), file, line);
        if constexpr (!std::is_void_v<T>)
            return T{};
    }
    if constexpr (!std::is_void_v<T>)
        return std::move(result).value();
}

// Why a task that answers with a Result failed, or "" when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<pendra::Result<T>> task)
{
    return SigninFixture::run(std::move(task)).why();
}

}  // namespace support
