#pragma once
// The loopback receiver of the sign-in redirect: a listening socket on 127.0.0.1 per sign-in,
// a wait for the first request on it (120 s, polled every 150 ms so that a cancel is seen), a small
// page for the browser, and the request target for the caller, which checks it.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "result.h"

namespace pendra::shell {

inline const QString SIGNIN_TIMEOUT_TEXT = QStringLiteral("Přihlášení vypršelo (nepřišlo přesměrování).");
inline const QByteArray SIGNIN_REPLY_PAGE =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Pendra</title></head><body "
    "style=\"font-family:sans-serif;padding:2rem;text-align:center\"><h3>Přihlášení dokončeno ✅</h3><p>Tuto kartu "
    "můžete zavřít a vrátit se do Pendra.</p></body></html>";

struct WaitLimits {
    int waitMs = 120'000;         // for the first complete request line
    int pollMs = 150;             // how often the cancel flag and the deadline are looked at
    int requestLineMs = 10'000;   // one connection's time to send its request line
    int requestLineBytes = 8192;  // the longest request line read
    int maxConnections = 16;      // connections read at the same time
};

// A listening socket owned by value; closing it on destruction.
class ListeningSocket {
public:
    explicit ListeningSocket(int fd)
        : m_fd(fd)
    {
    }
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Shared between the command thread and the waits; each table has its own lock and no operation
// holds both at once.
class OauthState {
public:
    explicit OauthState(WaitLimits limits = {})
        : m_limits(limits)
    {
    }
    // Cancels the waits and returns once each has ended: a program that quits during a sign-in
    // does not wait out the browser, and no wait outlives the state it reads.
    ~OauthState();
    OauthState(const OauthState&) = delete;
    OauthState& operator=(const OauthState&) = delete;

    // Binds 127.0.0.1 on a free port.
    Result<quint16> listen();
    // Blocks until the first request line and gives its target (run it on a worker thread).
    Result<QString> redirect(quint16 port);
    void cancel(quint16 port);

    std::size_t pendingListeners();
    std::size_t cancelFlags();

private:
    WaitLimits m_limits;
    std::mutex m_listenersLock;
    std::map<quint16, std::unique_ptr<ListeningSocket>> m_listeners;
    std::mutex m_flagsLock;
    std::map<quint16, CancelFlag> m_flags;
    int m_waits = 0;  // `redirect` calls running, under m_flagsLock
    bool m_ending = false;
    std::condition_variable m_waitEnded;
};

// The wait itself, on a listening socket that it closes when it ends.
Result<QString> waitForRequestLine(std::unique_ptr<ListeningSocket> socket, const CancelFlag& cancelled,
                                   const WaitLimits& limits);

}  // namespace pendra::shell
