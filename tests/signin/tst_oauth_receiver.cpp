/*
 * Checks the local listener that catches the browser's redirect at the end of a sign-in. A test
 * opens a port with listen(), usually runs the blocking redirect() on a pool thread, and plays the
 * browser with plain sockets from its own thread. A wait ends with the target of the first
 * complete request line, or fails when it is canceled, runs out of time or gets a line it cannot
 * decode. The tests take pendingListeners() falling to zero as the sign that a wait has taken over
 * its socket, and cancel only after that when they expect "canceled".
 */
#include <QDir>
#include <QFuture>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest/QtTest>

#include <sys/resource.h>

#include "oauth_receiver.h"

using namespace pendra::shell;
using pendra::Result;

namespace {

// Short limits so that hostile clients run out of time quickly.
const WaitLimits LIMITS{3000, 50, 400, 8192, 16};

// User and system time of the whole process, so the pool thread that waits is counted along with
// the test's own. Microseconds are scaled to seconds: 1 s and 250000 us give 1.25.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the process's descriptors from /proc, which ties the test to Linux. The System filter
// brings in entries such as sockets. Only the comparison of two counts has a meaning, not the
// number itself.
int openFds()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size());
}

// The target a wait ended with, or "<failed>".
QString targetOr(const Result<QString>& waited)
{
    // An empty target is a valid result, so a failure needs a text of its own.
    return waited ? *waited : QStringLiteral("<failed>");
}

// The state is captured by reference and must outlive the call running on the pool thread; only
// its destructor may end it earlier, by waiting for that call.
QFuture<Result<QString>> waitOn(OauthState& state, quint16 port)
{
    return QtConcurrent::run([&state, port] { return state.redirect(port); });
}

// Sends the data and reads until the other side closes or stays silent for readMs. A refused
// connection gives a fixed text, which the tests use to prove that a port is closed.
QByteArray request(quint16 port, const QByteArray& data, int readMs = 2000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return "<no connection>";
    socket.write(data);
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    while (socket.waitForReadyRead(readMs))
        answer += socket.readAll();
    // Takes whatever was still buffered when the last wait returned false.
    return answer + socket.readAll();
}

}  // namespace

class OauthReceiverTest : public QObject {
    Q_OBJECT
private slots:
    void firstRequestEndsTheWait_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("target");
        QTest::newRow("callback") << QByteArray("GET /callback?code=abc&state=xyz HTTP/1.1\r\nHost: x\r\n\r\n")
                                  << "/callback?code=abc&state=xyz";
        QTest::newRow("favicon") << QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n") << "/favicon.ico";
        // A line without a second word still ends the wait successfully, with an empty target. A
        // bare line feed is enough as the line end.
        QTest::newRow("single word") << QByteArray("HELLO\n") << "";
        QTest::newRow("runs of blanks") << QByteArray("GET \t  /x   HTTP/1.0\n") << "/x";
    }
    void firstRequestEndsTheWait()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, target);
        OauthState state(LIMITS);
        const Result<quint16> listening = state.listen();
        QVERIFY2(listening, qPrintable(listening.why()));
        const quint16 port = *listening;
        // The wait has to run before the request is made, because request() blocks this thread
        // until it has the answer.
        auto wait = waitOn(state, port);
        const QByteArray answer = request(port, line);
        wait.waitForFinished();
        QCOMPARE(targetOr(wait.result()), target);
        const qsizetype split = answer.indexOf("\r\n\r\n");
        // The headers are compared as a whole, so an added or reordered header fails here. The
        // length is that of the page in bytes.
        QCOMPARE(answer.left(split),
                 QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                            "Content-Length: " +
                            QByteArray::number(SIGNIN_REPLY_PAGE.size()) + "\r\nConnection: close"));
        QCOMPARE(answer.mid(split + 4), SIGNIN_REPLY_PAGE);
        QCOMPARE(request(port, "GET /callback HTTP/1.1\r\n\r\n"), QByteArray("<no connection>"));  // closed now
        // Nothing may stay behind for a finished port, neither its listener nor its cancel flag.
        QCOMPARE(state.pendingListeners(), std::size_t(0));
        QCOMPARE(state.cancelFlags(), std::size_t(0));
    }

    void portsAreIndependent()
    {
        OauthState state(LIMITS);
        const quint16 a = *state.listen();
        const quint16 b = *state.listen();
        QVERIFY(a != b);
        auto waitA = waitOn(state, a);
        auto waitB = waitOn(state, b);
        // Canceling earlier would close a socket that no wait has taken yet, and redirect() would
        // then answer "no pending oauth listener" instead of "canceled".
        QTRY_COMPARE(state.pendingListeners(), std::size_t(0));  // both waits have their sockets
        state.cancel(a);
        request(b, "GET /b HTTP/1.1\r\n\r\n");
        waitA.waitForFinished();
        waitB.waitForFinished();
        QCOMPARE(waitA.result().why(), QString("canceled"));
        QCOMPARE(targetOr(waitB.result()), QString("/b"));
    }

    // A program that quits during a sign-in: the state's end cancels the wait and outlasts it.
    void endingCancelsTheWaits()
    {
        // With limits this long, only the cancellation can end the wait soon.
        auto state = std::make_unique<OauthState>(WaitLimits{});  // the real two minutes
        const quint16 port = *state->listen();
        auto wait = waitOn(*state, port);
        QTRY_COMPARE(state->pendingListeners(), std::size_t(0));
        // The pool thread is still inside redirect() here. The destructor must cancel it and stay
        // until it has left, or the wait would go on using a destroyed object.
        state.reset();
        // The future reports the end a moment after the wait itself ended.
        wait.waitForFinished();
        QCOMPARE(wait.result().why(), QString("canceled"));
        QCOMPARE(request(port, "GET / HTTP/1.1\r\n\r\n"), QByteArray("<no connection>"));
    }

    void misuse()
    {
        OauthState state(LIMITS);
        QCOMPARE(state.redirect(1).why(), QString("no pending oauth listener"));
        state.cancel(1);  // never opened: nothing happens
        const quint16 port = *state.listen();
        auto first = waitOn(state, port);
        QTRY_COMPARE(state.pendingListeners(), std::size_t(0));
        // A listener belongs to the one wait that took it. A second call for the same port fails
        // at once and does not disturb the first.
        QCOMPARE(state.redirect(port).why(), QString("no pending oauth listener"));  // the first still waits
        state.cancel(port);
        first.waitForFinished();
        QCOMPARE(first.result().why(), QString("canceled"));

        const quint16 early = *state.listen();
        state.cancel(early);  // before the wait: the socket closes at once
        QCOMPARE(request(early, "GET / HTTP/1.1\r\n\r\n"), QByteArray("<no connection>"));
        QCOMPARE(state.redirect(early).why(), QString("no pending oauth listener"));
    }

    void timesOut()
    {
        // Only the first number differs from LIMITS: 300 instead of 3000, so the whole wait runs
        // out quickly.
        OauthState state({300, 50, 400, 8192, 16});
        const quint16 port = *state.listen();
        // No client connects, so the call can block the test's own thread until the limit passes.
        QCOMPARE(state.redirect(port).why(), SIGNIN_TIMEOUT_TEXT);
        QCOMPARE(state.cancelFlags(), std::size_t(0));
    }

    // Each hostile client is dropped when its own limit passes; a real redirect afterwards still
    // completes, nothing crashes and no socket stays open.
    void hostileClients_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("pauseMs");  // between bytes: a slow client
        QTest::newRow("idle connection") << QByteArray() << 0;
        QTest::newRow("no line end") << QByteArray("GET /callback?code=x HTTP/1.1") << 0;
        // The 22 bytes at 60 ms each take about 1.3 seconds. The client must be dropped before the
        // last one, or its finished line would end the wait with "/slowly"; bytes that keep
        // trickling in must not extend its time.
        QTest::newRow("slow client") << QByteArray("GET /slowly HTTP/1.1\r\n") << 60;
        QTest::newRow("megabyte line") << QByteArray(1024 * 1024, 'a') << 0;
    }
    void hostileClients()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, pauseMs);
        // Counted outside the inner block, so that the state and the client's socket are both gone
        // before the second count.
        const int fdsBefore = openFds();
        {
            OauthState state(LIMITS);
            const quint16 port = *state.listen();
            auto wait = waitOn(state, port);
            QTcpSocket hostile;
            hostile.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(hostile.waitForConnected(2000));
            if (pauseMs == 0) {
                hostile.write(sent);
                hostile.waitForBytesWritten(2000);
            } else {
                for (char c : sent) {
                    hostile.write(&c, 1);
                    // The results are not checked, since the listener may drop the client in the
                    // middle of its bytes.
                    hostile.waitForBytesWritten(100);
                    // Runs the event loop between the bytes, which lets the socket notice that it
                    // was closed.
                    QTest::qWait(pauseMs);
                }
            }
            QTRY_COMPARE_WITH_TIMEOUT(hostile.state(), QAbstractSocket::UnconnectedState, 2000);
            QVERIFY(!wait.isFinished());  // the wait goes on
            request(port, "GET /callback?code=real HTTP/1.1\r\n\r\n");
            wait.waitForFinished();
            QCOMPARE(targetOr(wait.result()), QString("/callback?code=real"));
        }
        QCOMPARE(openFds(), fdsBefore);
    }

    // Clients beyond the connection slots wait in the backlog; the wait sleeps meanwhile instead of
    // being woken for them again and again (a local program could otherwise keep a core busy).
    void fullSlotsCostNoProcessorTime()
    {
        OauthState state({10'000, 50, 5000, 8192, 4});
        const quint16 port = *state.listen();
        auto wait = waitOn(state, port);
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // Twelve clients against the 4 slots given last in the limits: eight are left over. They
        // still count as connected, because the system completes a connection in the backlog
        // before anyone accepts it.
        for (int i = 0; i < 12; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(clients.back()->waitForConnected(2000));
        }
        QTest::qWait(200);  // the slots fill
        const double before = processorSeconds();
        QTest::qWait(1500);
        const double used = processorSeconds() - before;
        // The bound is above zero because the test's own thread and its timers use some time as
        // well.
        QVERIFY2(used < 0.3, qPrintable(QString::number(used)));  // a spinning wait takes the whole 1.5 s
        state.cancel(port);
        wait.waitForFinished();
        QCOMPARE(wait.result().why(), QString("canceled"));
    }

    void invalidUtf8FailsTheWait()
    {
        OauthState state(LIMITS);
        const quint16 port = *state.listen();
        auto wait = waitOn(state, port);
        // The bytes ff and fe never occur in UTF-8. Unlike a client that is slow or sends no line
        // end, a complete line with such a target ends the whole wait, as a failure. The answer is
        // not looked at, so the reading time is short.
        request(port, "GET /\xff\xfe HTTP/1.1\r\n", 300);
        wait.waitForFinished();
        QVERIFY(!wait.result());
        QVERIFY(!wait.result().why().isEmpty());
    }

    void secondConnectionWhileTheFirstIsIdle()
    {
        OauthState state(LIMITS);
        const quint16 port = *state.listen();
        auto wait = waitOn(state, port);
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(idle.waitForConnected(2000));
        request(port, "GET /callback?code=second HTTP/1.1\r\n\r\n");  // does not wait for the idle one
        wait.waitForFinished();
        QCOMPARE(targetOr(wait.result()), QString("/callback?code=second"));
        // The idle client must be let go as well, whether by its own limit or by the end of the
        // wait.
        QTRY_COMPARE(idle.state(), QAbstractSocket::UnconnectedState);
    }
};

// The sockets and the waiting macros need an application object with an event loop, but no
// display.
QTEST_GUILESS_MAIN(OauthReceiverTest)
#include "tst_oauth_receiver.moc"
