/*
 * Drives ApiClient, LiveBackend and NameRefresher over real connections to servers that the test
 * itself starts. Most tests script FakeKvarn's answers by path and then read the requests it
 * recorded. Where the connection itself has to break, BreakingServer takes the place of the
 * work-log server, while the sign-in still goes to the fixture's fakes. A request that needs a
 * token signs in first, so the recorded requests hold more than the test's own and are picked out
 * by path.
 */
#include <QSslServer>
#include <QtTest/QtTest>

#include "core_support.h"
#include "credential_request.h"
#include "live_backend.h"
#include "memory_storage.h"
#include "name_refresh.h"
#include "signin_fixture.h"
#include "store.h"

using namespace pendra;
using support::failureOf;
using support::Scripted;

namespace {

// A work-log server over a network that breaks: it reads each request whole (headers and body),
// counts it by path, and then does what the test says.
class BreakingServer : public QObject {
public:
    // One behaviour is chosen at construction and applies to every connection and path of that
    // server, the reads included.
    enum class Then {
        Answer,              // 201, the connection kept open
        AnswerThenClose,     // 201, then the kept-alive connection closed without a word
        CloseBeforeReading,  // the connection closed before the request is read
        CloseAfterReading,   // the connection closed after the request was read, without an answer
        Redirect,            // 307 to another path of the same origin
        Stall,               // no answer ever
        AnswerWithoutEnd,    // 201, then a body larger than any answer may be, its length not given
    };

    // The server lives on the test's own thread, so it accepts and answers only while the event
    // loop turns, as it does when the fixture runs a task to its end.
    BreakingServer(const support::TestTls& tls, Then then)
        : m_then(then)
    {
        // The certificate and key have to be set before listen(), since the first connection
        // already needs them for its handshake.
        QSslConfiguration tlsConfig = QSslConfiguration::defaultConfiguration();
        tlsConfig.setLocalCertificate(tls.certificate);
        tlsConfig.setPrivateKey(tls.key);
        m_server.setSslConfiguration(tlsConfig);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one; origin() can name it only after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Reading a path that was never requested through operator[] gives 0, which the test uses to
    // show that a redirect was not followed.
    std::map<QString, int> received;  // "POST /api/v1/worklogs" → requests read whole

private:
    // Looks after one connection for its whole life. A request may arrive in pieces, so the bytes
    // are gathered in a buffer that the readyRead handler shares, and nothing is counted or
    // answered until the request is whole.
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Dropped before the handler is connected, so a request on this connection is never
        // counted: the row for it expects 0.
        if (m_then == Then::CloseBeforeReading)
            return socket->abort();
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // The blank line ends the headers; until it has come, the length of the body is not
            // known and the handler waits for more.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return at the end of each line;
            // trimmed() takes it off the length below.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Stays 0 for a request without the header, such as a GET, which is then whole as soon
            // as its headers are.
            qsizetype length = 0;
            // Header names ignore case, hence toLower(); 15 is the length of "content-length:".
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // With 100 bytes of headers and a body of 50, the request is whole at 100 + 4 + 50 =
            // 154 bytes.
            if (buffer->size() < end + 4 + length)
                return;
            const QList<QByteArray> requestLine = lines[0].split(' ');
            const QString path = QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
            // Removes just this request, so the next one on a kept-alive connection starts at the
            // front of the buffer.
            buffer->remove(0, end + 4 + length);
            // Counted before the behaviour is chosen, so that a request which gets no answer
            // counts as received too.
            ++received[path];
            // The head comes without its last line break, which lets the redirect add its Location
            // line. The body "{}" is the 2 bytes that the length announces.
            const auto answer = [socket](const QByteArray& head) {
                socket->write(head + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            };
            switch (m_then) {
            case Then::Answer: return answer("HTTP/1.1 201 Created");
            case Then::AnswerThenClose:
                // Nothing in this answer announces the close, so the client may take the
                // connection for reusable and meet the break only at its next request.
                answer("HTTP/1.1 201 Created");
                socket->flush();
                // disconnectFromHost() closes after the written data has gone out; abort(), used
                // in the other cases, would throw it away.
                return socket->disconnectFromHost();
            case Then::CloseAfterReading: return socket->abort();
            case Then::Redirect: return answer("HTTP/1.1 307 Temporary Redirect\r\nLocation: /api/v1/worklogs-2");
            // Without a Content-Length the body ends where the connection does, so the client can
            // notice the excess of 1024 bytes only while reading.
            case Then::AnswerWithoutEnd:
                socket->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
                socket->write(QByteArray(LARGEST_ANSWER + 1024, ' '));
                return socket->disconnectFromHost();
            // The connection stays open and silent until the client's transfer timeout, 2000 ms in
            // the fixture, ends the request. CloseBeforeReading cannot get here, as serve() has
            // returned for it, and is listed to keep the switch complete.
            case Then::Stall:
            case Then::CloseBeforeReading: return;
            }
        });
    }

    Then m_then;
    QSslServer m_server;
};

}  // namespace

class ApiTest : public QObject {
    Q_OBJECT
private slots:
    // The 401 makes the client sign in again and repeat the request. The second header has to
    // carry the new token: repeating the refused one would end in another 401.
    void signsInAgainOnceAfter401()
    {
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/assignable"] = {{401, "{}"}, {200, R"({"helpdesk":[],"plan":[]})"}};
        const auto body = support::valueOf(f.api.request("/api/v1/assignable"));
        QCOMPARE(*body, Json::parse(R"({"helpdesk":[],"plan":[]})"));
        std::vector<QByteArray> sent;
        for (const auto& r : f.kvarn.requests)
            if (r.path == "/api/v1/assignable")
                sent.push_back(r.authorization);
        QCOMPARE(sent, (std::vector<QByteArray>{"Bearer kvarn-token-1", "Bearer kvarn-token-2"}));
    }

    // The text of a failure is the answer's detail, else its title, else the bare status: with
    // both present, "Den je uzavřen." wins over "T". The code is passed on when the server gives
    // one.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");  // "" for success
        QTest::addColumn<int>("errorStatus");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("204") << 204 << QByteArray() << "" << 0 << "";
        QTest::newRow("problem with detail")
            << 422 << QByteArray(R"({"detail":"Den je uzavřen.","title":"T","code":"day_closed"})") << "Den je uzavřen."
            << 422 << "day_closed";
        QTest::newRow("title only") << 409 << QByteArray(R"({"title":"Conflict"})") << "Conflict" << 409 << "";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>bad gateway</html>") << "HTTP 502" << 502 << "";
        // After the one new sign-in a second 401 is final and comes back as the failure, so a
        // server that keeps refusing cannot cause an endless loop.
        QTest::newRow("401 twice") << 401 << QByteArray("{}") << "HTTP 401" << 401 << "";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(int, errorStatus);
        QFETCH(QString, errorCode);
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/worklogs"] = {{status, body}};
        const auto result = f.run(f.api.request("/api/v1/worklogs", "POST", Json{{"entries", Json::array()}}));
        if (result) {
            QVERIFY(failure.isEmpty());
            // A 204 is a success whose value is empty, hence the second dereference.
            QVERIFY(!*result);
        } else {
            QCOMPARE(result.why(), failure);
            QCOMPARE(result.failure().status, errorStatus);
            QCOMPARE(result.failure().code, errorCode);
        }
        // The last recorded request is the POST itself, since the sign-in came before it.
        QCOMPARE(f.kvarn.requests.back().contentType, QByteArray("application/json"));
    }

    // A worklog reaches the server at most once, whatever the network does; when the connection
    // broke after it went out, the user is told that its outcome is not known.
    void aWorklogIsSentAtMostOnce_data()
    {
        using Then = BreakingServer::Then;
        // The enum travels through the table as an int and is cast back where the server is built.
        QTest::addColumn<int>("then");
        QTest::addColumn<int>("received");
        QTest::addColumn<QString>("outcome");  // "sent", "unknown", "not sent" ("unknown" also for it)
        QTest::newRow("answered") << int(Then::Answer) << 1 << "sent";
        QTest::newRow("kept-alive connections closed after each answer") << int(Then::AnswerThenClose) << 1 << "sent";
        QTest::newRow("closed before the request is read") << int(Then::CloseBeforeReading) << 0 << "not sent";
        QTest::newRow("closed after the request was read") << int(Then::CloseAfterReading) << 1 << "unknown";
        // Received once under the first path and not repeated under the second: following a 307
        // would send the same POST again.
        QTest::newRow("redirected within the origin") << int(Then::Redirect) << 1 << "not sent";
        QTest::newRow("no answer in time") << int(Then::Stall) << 1 << "unknown";
        QTest::newRow("an answer without end") << int(Then::AnswerWithoutEnd) << 1 << "unknown";
    }
    void aWorklogIsSentAtMostOnce()
    {
        QFETCH(int, then);
        QFETCH(int, received);
        QFETCH(QString, outcome);
        support::SigninFixture f;
        BreakingServer server(support::SigninFixture::tls(), BreakingServer::Then(then));
        // Shares the fixture's sign-in and network, and so its connections and timeout; only the
        // origin differs.
        ApiClient api(f.auth, f.network, server.origin());
        LiveBackend backend(api);
        // Reads first, on the program's shared connections: a kept-alive one is there to break.
        for (int i = 0; i < 2; ++i)
            failureOf(api.request("/api/v1/assignable"));
        const pendra::Result<> sent = f.run(backend.submit({{"T1", {{"2026-03-09", 1200}}, 1200, ""}}));
        const bool unknown = sent.failure().kind == pendra::Failure::Kind::OutcomeUnknown;
        // Empty only on success. The added space keeps a failure that has no text from passing for
        // one.
        const QString failure = sent ? QString() : unknown ? sent.why() : sent.why() + " ";
        QCOMPARE(server.received["POST /api/v1/worklogs"], received);
        QCOMPARE(server.received["POST /api/v1/worklogs-2"], 0);
        if (outcome == "sent")
            QCOMPARE(failure, QString());
        else if (outcome == "unknown")
            QVERIFY2(unknown && failure.startsWith("Nevíme, jestli server čas přijal"), qPrintable(failure));
        else
            QVERIFY2(!failure.isEmpty(), "a worklog that was not taken counted as sent");
    }

    // A 200 promises a body, so one that cannot be parsed is a failure, unlike the empty 204.
    void successThatIsNotJsonFails()
    {
        support::SigninFixture f;
        f.kvarn.scripts["/api/v1/assignable"] = {{200, "not json"}};
        QVERIFY(!failureOf(f.api.request("/api/v1/assignable")).isEmpty());
    }

    // All entries go out in one request. Notes are trimmed and a blank one is left out, a day with
    // 0 is kept, and the totals are not sent. Fractions stay unrounded: 1200.25 and
    // 0.3333333333333333.
    void submitSendsOnePostInOrder()
    {
        support::SigninFixture f;
        LiveBackend backend(f.api);
        f.kvarn.scripts["/api/v1/worklogs"] = {{204, {}}};
        support::valueOf(
            backend.submit({{"T1", {{"2026-03-09", 1200.25}, {"2026-03-10", 0}}, 1200.25, "  Oprava filtru  "},
                            {"T2", {{"2026-03-10", 1.0 / 3}}, 1.0 / 3, "   "}}));
        std::vector<support::Recorded> posts;
        for (const auto& r : f.kvarn.requests)
            if (r.path == "/api/v1/worklogs")
                posts.push_back(r);
        QCOMPARE(posts.size(), std::size_t(1));
        // Compared as parsed JSON, so spacing does not count, but the order of the entries in the
        // array does.
        QCOMPARE(
            Json::parse(posts[0].body.toStdString()),
            Json::parse(
                R"({"entries":[{"tno":"T1","perDay":{"2026-03-09":1200.25,"2026-03-10":0},"note":"Oprava filtru"},)"
                R"({"tno":"T2","perDay":{"2026-03-10":0.3333333333333333}}]})"));
        const std::size_t before = f.kvarn.requests.size();
        support::valueOf(backend.submit({}));
        QCOMPARE(f.kvarn.requests.size(), before);  // nothing to send: no request
    }

    // The slash and the space have to be escaped, as %2F and %20, or "T1/2 3" would split into two
    // path segments and miss the scripted address.
    void lookupEncodesTheNumber()
    {
        support::SigninFixture f;
        LiveBackend backend(f.api);
        f.kvarn.scripts["/api/v1/subrequirements/T1%2F2%203"] = {
            {200, R"({"tno":"T1/2 3","subRequirementId":7,"requirementId":3,"requirementName":"R","projectName":"P",)"
                  R"("subRequirementName":"S","resolved":true,"priority":"high"})"}};
        const SubRequirement found = support::valueOf(backend.lookupSubRequirement("T1/2 3"));
        QCOMPARE(found.projectName, std::string("P"));
        QCOMPARE(found.subRequirementId, 7.0);
        QVERIFY(found.resolved);
    }

    // Follows one saved state through three refreshes: without a token, with answers that differ
    // by number, and with empty names. The historical request "h" is not among the numbers looked
    // up.
    void nameRefresh()
    {
        support::SigninFixture f;
        support::MemoryStorage storage;
        TrackerState saved;
        saved.requests = {support::request("1", 0), support::request("2", 0, "paused"),
                          support::request("h", 0, "historical")};
        saved.requests[0].tno = "T1";
        saved.requests[1].tno = "T2";
        // The dates are counted from today, so the two entries stay on either side of the 14-day
        // limit whenever the test runs.
        saved.history = {{"T3", "old", "old", std::nullopt, 1, addDays(todayKey(), -14)},
                         {"T4", "old", "old", std::nullopt, 1, addDays(todayKey(), -15)}};
        storage.entries[STATE_KEY] = serializeState(saved);
        Store store({storage});
        store.start();
        store.awaitLoad();
        LiveBackend backend(f.api);
        NameRefresher names(store, backend, f.auth);

        f.run(names.refreshNames("auto"));  // no token yet: never opens the browser
        QCOMPARE(f.browser.opened, 0);
        support::valueOf(f.auth.ensureToken());

        // The tno "X" matches none of the numbers asked for; the names still go to the entry that
        // was looked up.
        const QByteArray named =
            R"({"tno":"X","projectName":"Nový projekt","requirementName":"Nový požadavek","subRequirementName":"Nový úkol"})";
        f.kvarn.scripts["/api/v1/subrequirements/T1"] = {{200, named}};
        // One failed lookup leaves its own names alone and does not keep the others from being
        // stored.
        f.kvarn.scripts["/api/v1/subrequirements/T2"] = {{500, R"({"detail":"boom"})"}};
        f.kvarn.scripts["/api/v1/subrequirements/T3"] = {{200, named}};
        f.kvarn.scripts["/api/v1/subrequirements/T4"] = {{200, named}};
        f.run(names.refreshNames("manual"));
        QStringList looked;
        for (const auto& r : f.kvarn.requests)
            if (r.path.startsWith("/api/v1/subrequirements/"))
                looked << r.path.section('/', -1);
        // Sorted because the order in which the lookups go out is not part of what is checked.
        looked.sort();
        QCOMPARE(looked, (QStringList{"T1", "T2", "T3"}));  // 14 days ago is in, 15 is out
        QCOMPARE(store.state().requests[0].project, std::string("Nový projekt"));
        QCOMPARE(store.state().requests[1].project, std::string("Projekt 2"));  // its lookup failed
        QCOMPARE(store.state().history[0].task, std::optional<std::string>("Nový úkol"));
        QCOMPARE(store.state().history[1].project, std::string("old"));

        // Names that are all empty change nothing.
        f.kvarn.scripts["/api/v1/subrequirements/T1"] = {{200, R"({"projectName":"","requirementName":""})"}};
        // A copy of the whole state, so a change to any entry would show, not only one to T1.
        const TrackerState before = store.state();
        f.run(names.refreshNames("auto"));
        QCOMPARE(store.state(), before);
        QVERIFY(!names.running());
    }
};

QTEST_MAIN(ApiTest)
#include "tst_api.moc"
