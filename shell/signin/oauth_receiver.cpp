/*
 * Receives a browser's sign-in redirect on a loopback port. A caller first gets a port from
 * `listen`, then blocks in `redirect` for that port, which hands the socket to one poll loop that
 * reads several connections side by side until one delivers a full request line. The listening
 * sockets and the cancel flags sit in two tables keyed by port; `redirect` takes the socket out of
 * its table but leaves the flag in the other, so `cancel` and the destructor can still reach a
 * wait that is running.
 */
#include "oauth_receiver.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace pendra::shell {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to run before any other call that may change it, such as a close.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One accepted browser connection: the bytes read so far and the moment it is dropped. It does not
// close its descriptor itself; the wait loop does, and -1 marks one that was handed on.
struct Connection {
    int fd = -1;
    QByteArray line;
    Clock::time_point deadline;
};

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Writes the page and closes; a failure to write is ignored.
void reply(int fd)
{
    // Content-Length counts UTF-8 bytes, not characters, which matters because the page holds
    // accented letters and an emoji.
    const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                QByteArray::number(SIGNIN_REPLY_PAGE.size()) + "\r\nConnection: close\r\n\r\n" +
                                SIGNIN_REPLY_PAGE;
    // Accepted sockets are non-blocking; back in blocking mode, a send waits for room, but for at
    // most the two seconds set below.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    qsizetype sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a browser that has already gone into an error return; otherwise
        // SIGPIPE could end the program. A send may take only part of the page, hence the loop.
        const ssize_t n = ::send(fd, response.constData() + sent, size_t(response.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// The request target of a request line: its second piece, or the empty text.
QString targetOf(const QString& line)
{
    // "GET /?code=abc HTTP/1.1" gives "/?code=abc"; a line with fewer than two pieces gives the
    // empty text. Neither the method nor the path is checked here.
    const QStringList pieces = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return pieces.size() > 1 ? pieces[1] : QString();
}

}  // namespace

ListeningSocket::~ListeningSocket()
{
    closeFd(m_fd);
}

Result<quint16> OauthState::listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failure{errnoText()};
    // Owns the descriptor from here on, so each early return below closes it. The error text is
    // built before that close happens.
    auto socket = std::make_unique<ListeningSocket>(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then tells which one.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0)
        return Failure{errnoText()};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Failure{errnoText()};
    const quint16 port = ntohs(address.sin_port);
    {
        std::lock_guard lock(m_listenersLock);
        m_listeners[port] = std::move(socket);  // an older socket on the same port is closed
    }
    {
        std::lock_guard lock(m_flagsLock);
        // A fresh flag for each listen, so a cancel left from an earlier use of the same port
        // number does not end the new sign-in.
        m_flags[port] = std::make_shared<std::atomic<bool>>(false);
    }
    return port;
}

OauthState::~OauthState()
{
    {
        std::lock_guard lock(m_listenersLock);
        // Sockets nobody waits on close here. A `redirect` that has not yet taken its socket finds
        // none and returns.
        m_listeners.clear();
    }
    std::unique_lock lock(m_flagsLock);
    // Set under the same lock that `redirect` holds to count itself, so each call is either
    // refused or waited for below.
    m_ending = true;
    for (const auto& [port, flag] : m_flags)
        flag->store(true);
    m_waitEnded.wait(lock, [this] { return m_waits == 0; });
}

Result<QString> OauthState::redirect(quint16 port)
{
    {
        std::lock_guard lock(m_flagsLock);
        if (m_ending)
            return Failure{"canceled"};
        ++m_waits;
    }
    // Declared before the socket and the flag, so it runs after both are released. Notifying under
    // the lock keeps the destructor from finishing while the notification is still using the
    // condition variable.
    const auto ended = qScopeGuard([this] {
        std::lock_guard lock(m_flagsLock);
        --m_waits;
        m_waitEnded.notify_all();
    });
    std::unique_ptr<ListeningSocket> socket;
    {
        std::lock_guard lock(m_listenersLock);
        const auto it = m_listeners.find(port);
        if (it == m_listeners.end())
            return Failure{"no pending oauth listener"};
        // Taking the socket out makes the wait its only owner: a second `redirect` for the port
        // fails at once.
        socket = std::move(it->second);
        m_listeners.erase(it);
    }
    CancelFlag flag;
    {
        std::lock_guard lock(m_flagsLock);
        const auto it = m_flags.find(port);
        if (it == m_flags.end())
            return Failure{"no pending oauth flag"};  // the socket closes with `socket`
        flag = it->second;
    }
    Result<QString> result = waitForRequestLine(std::move(socket), flag, m_limits);
    {
        std::lock_guard lock(m_flagsLock);
        const auto it = m_flags.find(port);
        // The socket is closed by now, so another `listen` may have been given the same port.
        // Comparing the pointers leaves that newer flag in place.
        if (it != m_flags.end() && it->second == flag)
            m_flags.erase(it);
    }
    return result;
}

void OauthState::cancel(quint16 port)
{
    {
        // The flag stops a wait already running, at its next check; erasing the listener closes a
        // socket that no wait has taken yet.
        std::lock_guard lock(m_flagsLock);
        if (const auto it = m_flags.find(port); it != m_flags.end())
            it->second->store(true);
    }
    std::lock_guard lock(m_listenersLock);
    m_listeners.erase(port);
}

// Counts sockets not yet taken by `redirect`; a running wait no longer shows here, though its flag
// still counts in `cancelFlags`.
std::size_t OauthState::pendingListeners()
{
    std::lock_guard lock(m_listenersLock);
    return m_listeners.size();
}

std::size_t OauthState::cancelFlags()
{
    std::lock_guard lock(m_flagsLock);
    return m_flags.size();
}

// Accepts connections until one sends a complete request line. Connections that send nothing,
// too much or too slowly are closed when their own limit passes, and the wait goes on.
Result<QString> waitForRequestLine(std::unique_ptr<ListeningSocket> socket, const CancelFlag& cancelled,
                                   const WaitLimits& limits)
{
    const int listener = socket->fd();
    const int flags = ::fcntl(listener, F_GETFL);
    // Non-blocking, so that the accept loop below can empty the queue and stop instead of hanging
    // on the last call.
    if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0)
        return Failure{errnoText()};
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.waitMs);
    std::vector<Connection> connections;
    auto closeAll = [&] {
        for (const Connection& c : connections)
            closeFd(c.fd);
        connections.clear();
    };

    while (true) {
        // With every slot taken the listening socket is not watched, so a waiting connection
        // cannot wake the loop again and again until a slot frees.
        const bool full = int(connections.size()) >= limits.maxConnections;
        std::vector<pollfd> fds;
        fds.push_back({listener, short(full ? 0 : POLLIN), 0});
        for (const Connection& c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), limits.pollMs);
        if (ready < 0 && errno != EINTR) {
            // Kept before closeAll, whose closes could overwrite errno.
            const QString error = errnoText();
            closeAll();
            return Failure{error};
        }
        const auto now = Clock::now();

        // Entry 0 is the listener, so entry i belongs to connection i - 1. This holds because
        // connections are removed and added only after this loop.
        for (std::size_t i = 1; i < fds.size(); ++i) {
            Connection& c = connections[i - 1];
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                c.deadline = now;  // closed or failed: dropped below
                continue;
            }
            c.line.append(buffer, n);
            const qsizetype end = c.line.indexOf('\n');
            // With the default of 8192, a line end at index 8191 is still accepted, while 8192
            // bytes without one drop the connection.
            if (end < 0 || end >= limits.requestLineBytes) {
                if (c.line.size() >= limits.requestLineBytes)
                    c.deadline = now;  // too long without a line end
                continue;
            }
            // Copied out first, since closeAll destroys the connection that `c` refers to. The -1
            // below keeps the winner's descriptor open for the reply.
            const QByteArray line = c.line.left(end + 1);
            const int winner = c.fd;
            c.fd = -1;
            closeAll();
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder(line);
            // Valid only after the conversion to QString above, which is what runs the decoder. On
            // bad UTF-8 the wait ends and the browser gets no page.
            if (decoder.hasError()) {
                closeFd(winner);
                return Failure{QStringLiteral("stream did not contain valid UTF-8")};
            }
            reply(winner);
            return targetOf(text);
        }
        // Drops both the connections marked with `now` above and those whose own time ran out.
        std::erase_if(connections, [&](const Connection& c) {
            if (now < c.deadline)
                return false;
            closeFd(c.fd);
            return true;
        });

        if (fds[0].revents & POLLIN) {
            while (int(connections.size()) < limits.maxConnections) {
                const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (client < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                        break;
                    const QString error = errnoText();
                    closeAll();
                    return Failure{error};
                }
                connections.push_back({client, {}, now + std::chrono::milliseconds(limits.requestLineMs)});
            }
        }
        // Looked at after the reads, so a request line that arrives in the last round still wins
        // over the timeout.
        if (Clock::now() >= deadline) {
            closeAll();
            return Failure{SIGNIN_TIMEOUT_TEXT};
        }
        // A cancel is noticed once poll returns, so normally within pollMs.
        if (cancelled->load()) {
            closeAll();
            return Failure{"canceled"};
        }
    }
}

}  // namespace pendra::shell
