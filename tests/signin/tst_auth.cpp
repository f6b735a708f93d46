/*
 * Runs the sign-in from end to end: AuthService has an address opened, the fixture's Browser
 * follows the redirect back to the local listener, the code is traded at FakeGoogle's token
 * address, and FakeKvarn exchanges the result for a session token. Each failing case replaces one
 * answer in that chain and leaves the rest working. The browser's count of opened pages shows
 * whether a call really signed in or used the token at hand. SignInWatcher is tested on top of the
 * same service, as the view sees it.
 */
#include <QtTest/QtTest>

#include "sign_in_watcher.h"
#include "signin_fixture.h"

using pendra::Json;
using support::failureOf;
using support::Scripted;

class AuthTest : public QObject {
    Q_OBJECT
private slots:
    void interactiveSignInEndToEnd()
    {
        support::SigninFixture f;
        QVERIFY(f.auth.isConfigured());
        QVERIFY(!f.auth.currentUser());
        const QString token = support::valueOf(f.auth.ensureToken());
        QCOMPARE(token, QString("kvarn-token-1"));
        QCOMPARE(f.browser.opened, 1);
        // Waited for, because the token may be ready before the browser has read the page that
        // closes its request.
        QTRY_COMPARE(f.browser.lastPage, pendra::shell::SIGNIN_REPLY_PAGE);
        QCOMPARE(f.browser.lastContentLength, QByteArray::number(pendra::shell::SIGNIN_REPLY_PAGE.size()));

        // The authorization request carries exactly the parameters of the flow, in order.
        const QUrl opened(f.shell.opened.at(0));
        QStringList names;
        for (const auto& [name, value] : QUrlQuery(opened).queryItems())
            names << name;
        // Lists are compared, not sets, so a parameter that is added, missing or moved fails.
        QCOMPARE(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                     "code_challenge_method", "state", "access_type", "prompt", "hd"}));
        // Checked on the encoded address, where the space between two values goes out as "+".
        QVERIFY(opened.toString(QUrl::FullyEncoded).contains("scope=openid+email+profile"));
        QVERIFY(opened.toString(QUrl::FullyEncoded).contains("prompt=select_account+consent"));
        QCOMPARE(f.google.requests.at(1).path, QString("/token"));  // the verifier matched the challenge

        const auto user = f.auth.currentUser();
        QVERIFY(user);
        QCOMPARE(pendra::displayName(*user), QString("Jana Nováková"));

        // The session token reaches the server as a Bearer header, without another sign-in.
        f.kvarn.scripts["/api/v1/assignable"] = {{200, R"({"helpdesk":[],"plan":[]})"}};
        support::valueOf(f.api.request("/api/v1/assignable"));
        QCOMPARE(f.kvarn.requests.back().authorization, QByteArray("Bearer kvarn-token-1"));
        QCOMPARE(f.browser.opened, 1);

        f.run(f.auth.logout());
        QVERIFY(!f.auth.currentUser());
    }

    // Three calls start before any of them is awaited. A QCoro task runs at once up to its first
    // wait, so the first call has the sign-in under way when the others come, and they join it.
    // Even forceRefresh() joins a running sign-in instead of starting a second one.
    void concurrentCallersShareOneSignIn()
    {
        support::SigninFixture f;
        auto a = f.auth.ensureToken();
        auto b = f.auth.ensureToken();
        auto c = f.auth.forceRefresh();
        // A task can only be moved, not copied, and its result is taken once.
        const QString first = support::valueOf(std::move(a));
        QCOMPARE(support::valueOf(std::move(b)), first);
        QCOMPARE(support::valueOf(std::move(c)), first);
        QCOMPARE(f.browser.opened, 1);
        QCOMPARE(f.kvarn.tokensIssued, 1);
        QCOMPARE(support::valueOf(f.auth.ensureToken()), first);  // valid: no new sign-in
        QCOMPARE(f.run(f.auth.trySilent()), std::optional<QString>(first));
        QCOMPARE(f.browser.opened, 1);
        // With no sign-in running, forceRefresh() starts a new one although the token would still
        // do.
        support::valueOf(f.auth.forceRefresh());  // even with a valid token
        QCOMPARE(f.browser.opened, 2);
    }

    // A token with 20 s left is handed to the caller whose sign-in fetched it, but is not used
    // again: the next ensureToken() opens the browser a second time, and trySilent(), which may
    // not open it, yields nothing.
    void aTokenAboutToExpireIsNotUsed()
    {
        support::SigninFixture f;
        // Counted from the fixture's own clock, the one AuthService reads, so the 20 s do not
        // depend on how fast the test runs.
        const QString soon = QDateTime::fromMSecsSinceEpoch(f.nowMs + 20'000, Qt::UTC).toString(Qt::ISODateWithMs);
        f.kvarn.exchangeAnswer =
            Scripted{200, QStringLiteral(R"({"token":"short","expiresAt":"%1","user":{}})").arg(soon).toUtf8()};
        QCOMPARE(support::valueOf(f.auth.ensureToken()), QString("short"));
        support::valueOf(f.auth.ensureToken());
        QCOMPARE(f.browser.opened, 2);
        QVERIFY(!f.run(f.auth.trySilent()));  // never opens the browser
        QCOMPARE(f.browser.opened, 2);
    }

    // Each row names the answer it replaces and the text the user then sees. The code is given
    // only where the program has to tell that failure from the others.
    void failures_data()
    {
        QTest::addColumn<QString>("redirect");  // the redirect's query; empty: the real one
        QTest::addColumn<int>("tokenStatus");   // 0: the real token endpoint
        QTest::addColumn<QString>("tokenBody");
        QTest::addColumn<int>("exchangeStatus");  // 0: the real exchange
        QTest::addColumn<QString>("exchangeBody");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong state") << "code=x&state=forged" << 0 << "" << 0 << ""
                                     << "Neplatný state v OAuth odpovědi."
                                     << "";
        // A missing state is refused just like a wrong one.
        QTest::newRow("no state") << "code=x" << 0 << "" << 0 << ""
                                  << "Neplatný state v OAuth odpovědi."
                                  << "";
        // Google's own error is reported before the state is looked at; otherwise the user would
        // read about a bad state when the access was denied.
        QTest::newRow("error wins over state") << "error=access_denied&state=forged" << 0 << "" << 0 << ""
                                               << "Google odmítl přihlášení: access_denied"
                                               << "";
        QTest::newRow("token error") << "" << 400 << R"({"error":"invalid_grant","error_description":"Bad code."})" << 0
                                     << ""
                                     << "Google token: Bad code."
                                     << "";
        // error_description is preferred; this row shows the fallback to the bare error.
        QTest::newRow("token error without text") << "" << 400 << R"({"error":"invalid_client"})" << 0 << ""
                                                  << "Google token: invalid_client"
                                                  << "";
        QTest::newRow("no id_token") << "" << 200 << R"({"access_token":"x"})" << 0 << ""
                                     << "Google nevrátil id_token."
                                     << "";
        // A 403 from the exchange means the account is unknown there. The code marks it in both
        // rows; the text is the server's detail if there is one, else a standard sentence.
        QTest::newRow("not in kvarn") << "" << 0 << "" << 403 << R"({"detail":"Účet jana@firma.example chybí."})"
                                      << "Účet jana@firma.example chybí."
                                      << "not_in_kvarn";
        QTest::newRow("403 without body") << "" << 0 << "" << 403 << ""
                                          << "Tento účet nemá přístup (není v kvarnu)."
                                          << "not_in_kvarn";
        // The body "oops" is not passed on; the message names only the status.
        QTest::newRow("server error") << "" << 0 << "" << 500 << "oops"
                                      << "Přihlášení selhalo (HTTP 500)."
                                      << "";
    }
    void failures()
    {
        QFETCH(QString, redirect);
        QFETCH(int, tokenStatus);
        QFETCH(QString, tokenBody);
        QFETCH(int, exchangeStatus);
        QFETCH(QString, exchangeBody);
        QFETCH(QString, message);
        QFETCH(QString, code);
        support::SigninFixture f;
        if (!redirect.isEmpty())
            f.google.redirectQuery = redirect;
        // Status 0 leaves the fake's own behaviour in place, so the steps before the replaced one
        // succeed as usual.
        if (tokenStatus)
            f.google.tokenAnswer = Scripted{tokenStatus, tokenBody.toUtf8()};
        if (exchangeStatus)
            f.kvarn.exchangeAnswer = Scripted{exchangeStatus, exchangeBody.toUtf8()};
        const pendra::Result<QString> token = f.run(f.auth.ensureToken());
        QVERIFY2(!token, "signed in");
        QCOMPARE(token.why(), message);
        QCOMPARE(token.failure().code, code);
        QVERIFY(!f.auth.currentUser());
        // However the sign-in failed, its local listener has to be gone in the end; one left
        // behind would keep its port.
        QTRY_COMPARE(f.oauth.pendingListeners(), std::size_t(0));
    }

    void cancelledSignIn()
    {
        support::SigninFixture f;
        f.auth.cancel();      // before any sign-in: nothing to cancel
        // The shell still notes the address in opened, but nothing follows it, so no redirect ever
        // comes.
        f.shell.onOpen = {};  // the user never finishes in the browser
        auto pending = f.auth.ensureToken();
        // Both waits come before cancel(), so that it meets a sign-in already waiting for its
        // redirect and not one that is still starting.
        QTRY_VERIFY(!f.shell.opened.isEmpty());
        QTRY_COMPARE(f.oauth.pendingListeners(), std::size_t(0));  // the wait has begun
        f.auth.cancel();
        QCOMPARE(failureOf(std::move(pending)), QString("canceled"));
        f.shell.onOpen = [&f](const QString& url) { f.browser.open(QUrl(url)); };
        QCOMPARE(support::valueOf(f.auth.ensureToken()), QString("kvarn-token-1"));  // the next call starts anew
    }

    // Takes the watcher through its states in turn: nothing to sign in to, signed out, failed,
    // busy, signed in. The order matters, since each step starts from what the one before left in
    // the shared service.
    void signInWatcher()
    {
        support::SigninFixture f;
        pendra::AuthService unconfigured({}, f.signin, f.network);
        pendra::SignInWatcher everyone(&unconfigured);
        QCOMPARE(everyone.loggedIn(), QVariant(true));  // sign-in not configured: nothing to ask

        pendra::SignInWatcher watcher(&f.auth);
        // Waited for, as the answer is known only after the silent attempt has ended.
        QTRY_COMPARE(watcher.loggedIn(), QVariant(false));  // the silent attempt yields nothing
        QCOMPARE(f.browser.opened, 0);

        f.google.redirectQuery = "code=x&state=forged";
        QVERIFY(!f.run(watcher.signIn()));
        QCOMPARE(watcher.error(), QString("Neplatný state v OAuth odpovědi."));
        // Back to the real redirect; the forged one would fail the next sign-in too.
        f.google.redirectQuery.reset();

        // The task runs up to its first wait within this call, so busy() holds as soon as it
        // returns.
        auto first = watcher.signIn();
        QVERIFY(watcher.busy());
        // The second call answers false at once and leaves the running sign-in alone, which then
        // succeeds.
        QVERIFY(!f.run(watcher.signIn()));  // busy: ignored
        QVERIFY(f.run(std::move(first)));
        QCOMPARE(watcher.loggedIn(), QVariant(true));
        // The text of the earlier failure is cleared by the success.
        QVERIFY(watcher.error().isEmpty());
        QVERIFY(!watcher.busy());

        pendra::SignInWatcher later(&f.auth);
        // Compared without waiting: with a user known, the answer is there from construction.
        QCOMPARE(later.loggedIn(), QVariant(true));  // a user is known
    }

    // A sign-in that a request for the server started, not the view's button, signs the view in
    // as well (the picker's gate opens once the browser is done); a sign-out signs it out.
    void aSignInElsewhereReachesTheWatcher()
    {
        support::SigninFixture f;
        pendra::SignInWatcher watcher(&f.auth);
        // The silent attempt has to be over before the spy is attached, or its own signal could
        // pass for the one that the sign-in should cause.
        QTRY_COMPARE(watcher.loggedIn(), QVariant(false));
        QSignalSpy changed(&watcher, &pendra::SignInWatcher::changed);
        QCOMPARE(support::valueOf(f.auth.ensureToken()), QString("kvarn-token-1"));
        QCOMPARE(watcher.loggedIn(), QVariant(true));
        QCOMPARE(watcher.userName(), QString("Jana Nováková"));
        QVERIFY(!changed.isEmpty());
        // The watcher did not ask for the sign-out either; its state and the user's name still
        // follow the service.
        f.run(f.auth.logout());
        QCOMPARE(watcher.loggedIn(), QVariant(false));
        QCOMPARE(watcher.userName(), QString());
    }

    void noRedirectTimesOut()
    {
        // The fixture's default limits with the first cut from 20'000 to 300 and the third from
        // 2000 to 200, so that the wait for a redirect gives up quickly.
        support::SigninFixture f({300, 50, 200, 8192, 16});
        f.shell.onOpen = {};
        QCOMPARE(failureOf(f.auth.ensureToken()), QString("Přihlášení vypršelo (nepřišlo přesměrování)."));
    }
};

QTEST_MAIN(AuthTest)
#include "tst_auth.moc"
