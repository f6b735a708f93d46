/*
 * Lets one process hold the instance lock and carries links and requests from later starts to it
 * over a local socket. A process that wins acquire can listen; one that finds the lock held uses
 * handOver, ask or follow, which all go through deliver. They talk in lines: the later start sends
 * its message, the running instance says ready or refused, and only after the later start's go
 * does it act on the message. On the listening side a socket passes from takeWaiting to receive
 * and, for a request, on to answer, while two counters limit the served and the following sockets.
 */
#include "instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pendra::shell {
namespace {

// The timer that ends a connection at its deadline, among the socket's children.
const QString DEADLINE = QStringLiteral("deadline");

// Call it before anything else can overwrite errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One connection of a later start to the running instance.
class HandOverSocket {
public:
    explicit HandOverSocket(const QString& name)
        : m_name(QFile::encodeName(name))
    {
    }
    ~HandOverSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Makes one attempt per object, since the descriptor opened here is closed only by the
    // destructor; deliver therefore creates a new HandOverSocket for each try.
    bool connect(const QDeadlineTimer& deadline)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name has to leave room for the closing zero byte: where sun_path holds 108 bytes, a
        // name of 107 is the longest that fits.
        if (m_name.size() >= qsizetype(sizeof address.sun_path))
            return fail(ENAMETOOLONG);
        std::memcpy(address.sun_path, m_name.constData(), size_t(m_name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // On Linux the send timeout also limits how long a blocking connect waits, so it has to be
        // set before the connect.
        if (m_fd < 0 || !limit(SO_SNDTIMEO, deadline))
            return fail(errno);
        while (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            if (errno != EINTR)
                return fail(errno);
        return true;
    }
    bool send(const QByteArray& data, const QDeadlineTimer& deadline)
    {
        qsizetype sent = 0;
        // The kernel may take only part of the data, so the loop goes on from what was sent, each
        // time with the timeout cut to what is left of the deadline.
        while (sent < data.size()) {
            if (!limit(SO_SNDTIMEO, deadline))
                return fail(errno);
            // With MSG_NOSIGNAL a peer that has closed gives an error here, where SIGPIPE would by
            // default end the process.
            const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(errno);
            sent += n;
        }
        return true;
    }
    // One line of the peer, at most `maxBytes` long, within the deadline; empty when none came.
    QByteArray readLine(const QDeadlineTimer& deadline, qsizetype maxBytes = 256)
    {
        // An earlier read may already have brought this line along, so the buffer is searched
        // before the kernel is asked for more.
        qsizetype end = m_received.indexOf('\n');
        while (end < 0 && m_received.size() < maxBytes) {
            if (!limit(SO_RCVTIMEO, deadline))
                return {};
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            m_received.append(chunk, n);
            end = m_received.indexOf('\n');
        }
        // Without a newline the loop ended because the buffer was full enough, and the line is cut
        // at maxBytes. With a limit of 256 and 300 bytes received, 256 are returned and 44 stay
        // for the next call.
        const qsizetype length = end < 0 ? maxBytes : std::min(end + 1, maxBytes);
        const QByteArray line = m_received.left(length);
        m_received.remove(0, length);
        return line;
    }
    QString error() const { return m_error; }

private:
    bool limit(int option, const QDeadlineTimer& deadline)
    {
        // The kernel takes a timeout of zero as no limit, so a deadline that is nearly over is
        // raised to 1 ms. 1500 ms become 1 s and 500000 µs.
        const qint64 ms = deadline.isForever() ? 0 : qMax<qint64>(1, deadline.remainingTime());  // 0: no limit
        const timeval timeout{time_t(ms / 1000), suseconds_t(ms % 1000 * 1000)};
        return !deadline.hasExpired() && ::setsockopt(m_fd, SOL_SOCKET, option, &timeout, sizeof timeout) == 0;
    }
    bool fail(int code)
    {
        m_error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }

    QByteArray m_name;
    int m_fd = -1;
    QString m_error;
    QByteArray m_received;  // what came past the lines read
};

}  // namespace

bool isDeepLink(const QString& text)
{
    // Looks at the scheme only, in any letter case and after leading blanks; the rest of the link
    // is not checked here.
    return text.trimmed().startsWith("pendra:", Qt::CaseInsensitive);
}

SingleInstance::SingleInstance(QString lockPath, Result<QString> socketName, QObject* parent)
    : QObject(parent)
    , m_lockPath(std::move(lockPath))
    , m_socketName(std::move(socketName))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::takeWaiting);
}

SingleInstance::~SingleInstance()
{
    // Open connections go with the server, after the counts they would report to.
    for (QLocalSocket* socket : m_server.findChildren<QLocalSocket*>())
        socket->disconnect(this);
    release();
}

// The server closes before the lock goes. The other way round, a new holder could already be
// listening when this close removes the socket file. A second call finds nothing left to close, so
// the destructor may follow an earlier release.
void SingleInstance::release()
{
    m_server.close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

Result<QString> SingleInstance::socketNameFor(const QString& appId, const QString& dataDir)
{
    const QFileInfo data(dataDir);
    // Resolving the folder lets two spellings of it, one through a symbolic link for example, lead
    // to the same socket. A folder that does not exist has no canonical path, so its absolute one
    // is used.
    const QString canonical = data.canonicalFilePath().isEmpty() ? data.absoluteFilePath() : data.canonicalFilePath();
    // Sixteen hex digits of the hash keep the name short, because the whole path has to fit into a
    // socket address.
    const QString name =
        QStringLiteral("%1.%2.sock")
            .arg(appId,
                 QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
                                         .toHex()
                                         .left(16)));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + "/" + name;
    // A fixed name in the shared temporary folder is one that another user can take first: the
    // folder is used only when it is this user's own, a real folder that nobody else can enter.
    const QString folder = QStringLiteral("%1/%2-%3").arg(QDir::tempPath(), appId).arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    // A folder that is already there is no error yet; the checks below decide whether it will do.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return Failure{QStringLiteral("cannot create %1 for the instance socket: %2").arg(folder, errnoText())};
    struct stat status {};
    // lstat looks at a symbolic link itself and not at its target, so a link fails the folder test
    // below.
    if (::lstat(path.constData(), &status) != 0)
        return Failure{QStringLiteral("cannot use %1 for the instance socket: %2").arg(folder, errnoText())};
    // The mask 077 covers the rights of the group and of others: mode 0700 passes, 0750 does not.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return Failure{
            QStringLiteral("%1 is not a folder of this user's own that nobody else can enter: no instance socket there")
                .arg(folder)};
    return folder + "/" + name;
}

// The lock is an advisory lock on a file, so it goes with the process however that ends.
Result<SingleInstance::Acquired> SingleInstance::acquire()
{
    // O_CLOEXEC keeps the descriptor out of programs this one starts; a copy inherited there would
    // hold the lock after this process has ended.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failure{QStringLiteral("cannot open the instance lock %1: %2").arg(m_lockPath, errnoText())};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Both errno and its text are taken before the close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        const QString problem = held ? QString() : QStringLiteral("cannot lock %1: %2").arg(m_lockPath, errnoText());
        ::close(fd);
        if (!held)
            return Failure{problem};
        return Acquired::HeldByAnother;
    }
    // The lock lasts as long as this descriptor is open, so it is kept until release.
    m_lockFd = fd;
    // The holder's process number, for the user and for scripts that stop it; the lock holds
    // without it.
    const QByteArray pid = QByteArray::number(::getpid()) + "\n";
    // Written only once the lock is won, so a start that loses leaves the holder's number alone.
    // Emptying the file first keeps digits of a longer old number from staying behind.
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
        const auto written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return Acquired::Yes;
}

// Call it only while holding the lock from acquire: without it, the removal below could take the
// socket away from a running instance.
Result<> SingleInstance::listen()
{
    if (!m_socketName)
        return Failure{"no socket for links from later starts: " + m_socketName.why()};
    // Left behind by an instance of the same data folder that crashed: this one holds its lock.
    QLocalServer::removeServer(*m_socketName);
    // This option and the backlog size are applied when the server starts to listen, so they are
    // set before that.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setListenBacklogSize(SOMAXCONN);
    // Past this many accepted and not yet served, the server stops accepting: the rest wait in the
    // kernel's queue, holding nothing of the program's.
    m_server.setMaxPendingConnections(MAX_CONNECTIONS);
    if (!m_server.listen(*m_socketName))
        return Failure{QStringLiteral("cannot listen on %1 for links from later starts: %2")
                           .arg(*m_socketName, m_server.errorString())};
    return {};
}

Result<> SingleInstance::handOver(const QStringList& urls, int timeoutMs) const
{
    // An empty list is a message too: "[]" arrives as a plain second start and ends in
    // startedAgain.
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact) + "\n";
    if (message.size() > MAX_HAND_OVER_BYTES)
        return Failure{QStringLiteral("the link is too long to hand over (%1 bytes, at most %2)")
                           .arg(message.size())
                           .arg(MAX_HAND_OVER_BYTES)};
    if (const Result<QByteArray> delivered = deliver(message, timeoutMs, false); !delivered)
        return Failure{delivered.why()};
    return {};
}

namespace {

// A numeric code is what makes a line an answer. A missing text reads as empty and a missing
// "more" as false, which marks the answer as the last one.
std::optional<InstanceAnswer> answerOf(const QByteArray& line)
{
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    if (!answer.value("code").isDouble())
        return std::nullopt;
    return InstanceAnswer{answer.value("code").toInt(), answer.value("text").toString(), answer.value("more").toBool()};
}

}  // namespace

// Waits for the first answer only and then closes the connection, so it suits requests that are
// settled by one answer.
Result<InstanceAnswer> SingleInstance::ask(const QJsonObject& request, int timeoutMs) const
{
    const Result<QByteArray> line =
        deliver(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n", timeoutMs, true);
    if (!line)
        return Failure{line.why()};
    const auto answer = answerOf(*line);
    if (!answer)
        return Failure{QStringLiteral("the running Pendra gave no answer")};
    return *answer;
}

// Returns only after the connection has ended, with each readable answer already passed on. The
// time limit covers the way up to the first answer; an end of the connection after that counts as
// success.
Result<> SingleInstance::follow(const QJsonObject& request, const std::function<void(const InstanceAnswer&)>& each,
                                int timeoutMs) const
{
    const Result<QByteArray> first = deliver(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n", timeoutMs,
                                             true, [&each](const QByteArray& line) {
                                                 if (const auto answer = answerOf(line))
                                                     each(*answer);
                                             });
    if (!first)
        return Failure{first.why()};
    return {};
}

// Plain blocking socket calls with the remaining time as their limit: the kernel lets a connect
// wait for room in a full backlog, where a non-blocking connect would have to be retried in a loop.
Result<QByteArray> SingleInstance::deliver(const QByteArray& message, int timeoutMs, bool answered,
                                           const std::function<void(const QByteArray&)>& furtherLines) const
{
    if (!m_socketName)
        return Failure{"another Pendra holds the instance lock, but there is no socket to reach it: " +
                       m_socketName.why()};
    // One deadline spans all tries and steps, so time spent waiting for a connection is missing
    // later for the answer.
    const QDeadlineTimer deadline(timeoutMs);
    const QString gaveUp = QStringLiteral("another Pendra holds the instance lock but did not %1 within %2 s")
                               .arg(answered ? QStringLiteral("answer") : QStringLiteral("take the link"))
                               .arg(timeoutMs / 1000.0);
    QString lastError;
    // The running instance may still be starting: try again until the time limit.
    while (!deadline.hasExpired()) {
        HandOverSocket socket(*m_socketName);
        if (!socket.connect(deadline)) {
            lastError = socket.error();
            QThread::msleep(50);
            continue;
        }
        // Only a failed connect is tried again. From here on a failure ends the delivery, so the
        // message is not sent a second time.
        if (!socket.send(message, deadline))
            return Failure{gaveUp + " (" + socket.error() + ")"};
        const QByteArray ready = socket.readLine(deadline);
        // "refused " is eight characters long; what follows is the reason given by the running
        // instance.
        if (ready.startsWith("refused"))
            return Failure{QStringLiteral("the running Pendra refused the %1: %2")
                               .arg(answered ? QStringLiteral("request") : QStringLiteral("link"),
                                    QString::fromUtf8(ready.mid(8).trimmed()))};
        if (!ready.startsWith("ready"))
            return Failure{gaveUp};  // closing before "go" withdraws the message, even if it is read later
        // Once this is sent the running instance may act, so a failure reported after it does not
        // mean that nothing was done.
        if (!socket.send("go\n", deadline))
            return Failure{gaveUp + " (" + socket.error() + ")"};
        // A hand-over of links does not wait for the closing "ok".
        if (!answered)
            return QByteArray();
        const QByteArray answer = socket.readLine(deadline, MAX_ANSWER_BYTES);
        if (answer.isEmpty())
            return Failure{gaveUp};
        if (furtherLines) {
            furtherLines(answer);
            // Then as long as the running instance answers, without a time limit.
            for (QByteArray line; !(line = socket.readLine(QDeadlineTimer::Forever, MAX_ANSWER_BYTES)).isEmpty();)
                furtherLines(line);
        }
        return answer;
    }
    return Failure{gaveUp + (lastError.isEmpty() ? QString() : " (" + lastError + ")")};
}

// Runs for new connections and again when a place becomes free, so sockets left waiting at the
// limit are picked up without a signal of their own.
void SingleInstance::takeWaiting()
{
    while (m_serving < MAX_CONNECTIONS) {
        QLocalSocket* socket = m_server.nextPendingConnection();
        if (!socket)
            return;
        // Sockets wait accepted while the served ones are full: one whose later start has gone
        // meanwhile has nobody to answer, and will not say so again.
        if (socket->state() != QLocalSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        ++m_serving;
        // Places are given back on destruction, which comes once however the connection ended. The
        // pointer serves only as a key by then and must not be used as a socket.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            if (m_followers.remove(socket))
                --m_following;
            else
                --m_serving;
            takeWaiting();
        });
        // However it ends, it ends within the deadline, unless it follows the answers.
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(DEADLINE);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(CONNECTION_DEADLINE_MS);
        // Comes after the deadline has started: waiting data may be handled inside this call and
        // turn the socket into a follower, whose stopped timer a later start would set running
        // again.
        receive(socket);
    }
}

void SingleInstance::receive(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The first line: links, or a request.
    struct Message {
        QStringList urls;
        std::optional<QJsonObject> request;
    };
    // Shared by all calls of read, since the lines may come in several pieces. It stays empty
    // until a first line has been accepted, which tells the message from the "go".
    auto message = std::make_shared<std::optional<Message>>();
    const auto read = [this, socket, message] {
        const auto refuse = [&] {
            emit refused(QStringLiteral("a hand-over longer than %1 bytes").arg(MAX_HAND_OVER_BYTES));
            socket->write("refused longer than 64 KiB\n");
            socket->disconnectFromServer();
        };
        while (socket->canReadLine()) {
            // A line beyond the limit comes back cut, without its newline, and is refused for
            // that.
            const QByteArray line = socket->readLine(MAX_HAND_OVER_BYTES + 1);
            if (!line.endsWith('\n'))
                return refuse();
            if (!*message) {
                const QJsonDocument document = QJsonDocument::fromJson(line);
                Message received;
                if (document.isObject())
                    received.request = document.object();
                // The array is empty when the document is an object, so a request brings no links.
                // Entries that are not pendra: links are dropped, and a line that is no JSON
                // leaves both fields empty and counts as a plain second start.
                for (const QJsonValue& value : document.array())
                    if (value.isString() && isDeepLink(value.toString()))
                        received.urls << value.toString();
                if (!received.urls.isEmpty() && m_admitLinks) {
                    // Asked before "ready" is sent, so that a refusal and its reason still reach
                    // the later start. The list that comes back replaces the one received.
                    const Result<QStringList> taken = m_admitLinks(received.urls);
                    if (!taken) {
                        emit refused(
                            QStringLiteral("%1 links handed over: %2").arg(received.urls.size()).arg(taken.why()));
                        socket->write("refused " + taken.why().toUtf8() + "\n");
                        socket->disconnectFromServer();
                        return;
                    }
                    received.urls = *taken;
                }
                *message = received;
                socket->write("ready\n");
            } else if (line.startsWith("go")) {
                const Message taken = **message;
                if (taken.request)
                    return answer(socket, *taken.request);
                socket->write("ok\n");
                // Pending data is still written before the connection closes, so the "ok" is not
                // lost.
                socket->disconnectFromServer();
                if (taken.urls.isEmpty())
                    emit startedAgain();
                else
                    emit urlsReceived(taken.urls);
                return;
            }
        }
        // Catches a peer that keeps sending without ending its line, which canReadLine alone would
        // let grow.
        if (socket->bytesAvailable() > MAX_HAND_OVER_BYTES)
            refuse();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    // What came while the socket waited to be served was announced to nobody.
    if (socket->bytesAvailable() > 0)
        read();
}

// Moves a socket from the served ones to the followers: its deadline stops, and its place goes to
// the next waiting connection. A socket that already follows gives true at once, so each further
// answer can ask again without being counted twice.
bool SingleInstance::becomeFollower(QLocalSocket* socket)
{
    if (m_followers.contains(socket))
        return true;
    if (m_following >= MAX_FOLLOWERS)
        return false;
    if (auto* deadline = socket->findChild<QTimer*>(DEADLINE, Qt::FindDirectChildrenOnly))
        deadline->stop();
    // The entry decides which counter the destroyed handler lowers, so it has to change together
    // with both counters.
    m_followers.insert(socket);
    ++m_following;
    --m_serving;
    takeWaiting();
    return true;
}

void SingleInstance::answer(QLocalSocket* socket, const QJsonObject& request)
{
    // The handler may keep this function and call it later, even after the socket is deleted; the
    // QPointer is null by then and the answer is dropped.
    const auto reply = [this, socket = QPointer(socket)](const InstanceAnswer& answer) {
        if (!socket || socket->state() != QLocalSocket::ConnectedState)
            return;  // the later start has gone
        QJsonObject line{{"code", answer.code}, {"text", answer.text}};
        // The first answer that announces more makes the socket a follower. When there is no place
        // left, the later start gets one last answer with code 1 instead.
        if (answer.more && !becomeFollower(socket)) {
            emit refused(QStringLiteral("more than %1 later starts following answers").arg(MAX_FOLLOWERS));
            line = {{"code", 1}, {"text", QStringLiteral("Běžící Pendru už sleduje příliš mnoho jiných spuštění.")}};
            socket->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
            return socket->disconnectFromServer();
        }
        if (answer.more)
            line.insert("more", true);
        socket->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
        // An answer without "more" is the last and closes the connection. After the others, the
        // unsent bytes are measured to see whether the follower still reads.
        if (!answer.more)
            socket->disconnectFromServer();
        else if (socket->bytesToWrite() > MAX_ANSWER_BYTES)
            socket->abort();  // a follower that reads nothing is not kept in memory
    };
    // Without a request handler the later start still gets a final answer, so it does not have to
    // wait for its time limit.
    if (m_requests)
        m_requests(request, socket, reply);
    else
        reply({1, QStringLiteral("Běžící Pendra zatím požadavky nepřijímá.")});
}

}  // namespace pendra::shell
