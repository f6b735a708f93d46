#pragma once
// One running Pendra per user: the first start holds a lock and listens on a local socket;
// a later start hands its "pendra:" URLs to it and ends.
//
// A hand-over is delivered or it is not, and the later start knows which: the running instance
// answers "ready" once it has read the URLs, and acts on them only when the later start confirms
// with "go". A later start that gives up before "ready" closes its connection, and the running
// instance, should it read the URLs afterwards, drops them.
//
// A later start may instead ask the running instance to do something (a JSON object in place of
// the URLs): after "go" the instance answers with one line, {"code": …, "text": …}.

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

#include "result.h"

namespace pendra::shell {

// Whether the text is a "pendra:" link.
bool isDeepLink(const QString& text);

// The longest hand-over message, URLs and framing included.
inline constexpr qint64 MAX_HAND_OVER_BYTES = 64 * 1024;
// The longest answer to a request (a status with every open request).
inline constexpr qint64 MAX_ANSWER_BYTES = 1024 * 1024;
// Later starts served at once; more wait in the socket's queue, outside the program. Each has
// this long from its connection to its end (a start that connects and says nothing, or never
// confirms, is cut off).
inline constexpr int MAX_CONNECTIONS = 16;
inline constexpr int CONNECTION_DEADLINE_MS = 10'000;
// Later starts that follow the answers (panel bars), held apart from those being served and without
// a deadline; past this many, more are refused.
inline constexpr int MAX_FOLLOWERS = 16;

// What the running instance answered a later start's request: an exit code for the later start
// and the words it prints.
struct InstanceAnswer {
    int code = 0;
    QString text;
    bool more = false;  // more answers follow on the same connection (a later start that follows)
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `lockPath` and `socketName` identify the instance of this user; without a socket (and why
    // not) the instance runs without hand-overs and later starts cannot reach it.
    SingleInstance(QString lockPath, Result<QString> socketName, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Acquired { Yes, HeldByAnother };
    // Yes: this process is now the one instance; a failure: the lock could not be taken, and why.
    // Needs no application object.
    Result<Acquired> acquire();
    // Listens for hand-overs, once the application object exists; why not, when it cannot (the
    // instance then runs without hand-overs).
    Result<> listen();
    // Stops being the one instance (for a restart that hands over to the next program).
    void release();
    // Delivers the URLs to the running instance, or says why it did not take them.
    Result<> handOver(const QStringList& urls, int timeoutMs = 10'000) const;
    // Asks the running instance to do what `request` says: its answer, or why none came.
    Result<InstanceAnswer> ask(const QJsonObject& request, int timeoutMs = 10'000) const;
    // Asks as `ask` does and then takes every further answer, until the running instance ends the
    // connection; a failure when no first answer came.
    Result<> follow(const QJsonObject& request, const std::function<void(const InstanceAnswer&)>& each,
                    int timeoutMs = 10'000) const;

    // Does what a later start asks and answers through `reply`, now or later; answers that say
    // `more` keep the connection, which `connection` stands for while it lasts (a context for what
    // the answers follow).
    using Requests = std::function<void(const QJsonObject& request, QObject* connection,
                                        std::function<void(const InstanceAnswer&)> reply)>;
    void answerRequests(Requests requests) { m_requests = std::move(requests); }
    // Decides which links a later start hands over are taken, before it is told they are (none:
    // all are); a refusal's words go back to that start.
    using LinkAdmission = std::function<Result<QStringList>(const QStringList& urls)>;
    void admitLinks(LinkAdmission admission) { m_admitLinks = std::move(admission); }

    // The instance's socket for the data folder `dataDir`: in the session's runtime folder (or,
    // without one, in a folder of this user's own under the temporary folder), named for the data
    // folder, so that Pendras with different data folders never take each other's socket.
    static Result<QString> socketNameFor(const QString& appId, const QString& dataDir);

signals:
    void urlsReceived(const QStringList& urls);
    // A later start came without a link: the user wants to see the program.
    void startedAgain();
    // A hand-over that had to be refused, with the reason.
    void refused(const QString& reason);

private:
    // Serves waiting later starts while fewer than MAX_CONNECTIONS are being served.
    void takeWaiting();
    void receive(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QJsonObject& request);
    // Sends the message and, once the instance has it, "go"; then, when it is `answered`, reads
    // the instance's answer line (empty for a hand-over), or says why it did not go so.
    Result<QByteArray> deliver(const QByteArray& message, int timeoutMs, bool answered,
                               const std::function<void(const QByteArray&)>& furtherLines = {}) const;
    // The connection's answers go on: it leaves the served ones and their deadline.
    bool becomeFollower(QLocalSocket* socket);

    QString m_lockPath;
    Result<QString> m_socketName;
    int m_lockFd = -1;
    QLocalServer m_server;
    int m_serving = 0;
    int m_following = 0;
    QSet<QObject*> m_followers;
    Requests m_requests;
    LinkAdmission m_admitLinks;
};

}  // namespace pendra::shell
