#pragma once
// One running Pendra per user: the first start holds a lock and listens on a local socket;
// a later start hands its "pendra:" URLs to it and ends.
//
// A hand-over is delivered or it is not, and the later start knows which: the running instance
// answers "ready" once it has read the URLs, and acts on them only when the later start confirms
// with "go". A later start that gives up before "ready" closes its connection, and the running
// instance, should it read the URLs afterwards, drops them.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace pendra::shell {

// The "pendra:" URLs among the arguments (the program's own name excluded).
QStringList deepLinkArguments(const QStringList& arguments, QStringList* ignored = nullptr);

// The longest hand-over message, URLs and framing included.
inline constexpr qint64 MAX_HAND_OVER_BYTES = 64 * 1024;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `lockPath` and `socketName` identify the instance of this user.
    SingleInstance(QString lockPath, QString socketName, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Acquired { Yes, HeldByAnother, Failed };
    // Yes: this process is now the one instance. Failed: the lock could not be taken for the
    // reason named in `problem`. Needs no application object.
    Acquired acquire(QString* problem);
    // Listens for hand-overs, once the application object exists; why not, when it cannot (the
    // instance then runs without hand-overs).
    QString listen();
    // Stops being the one instance (for a restart that hands over to the next program).
    void release();
    // Delivers the URLs to the running instance: an empty text when it took them, otherwise why not.
    QString handOver(const QStringList& urls, int timeoutMs = 10'000) const;

    static QString defaultSocketName(const QString& appId);

signals:
    void urlsReceived(const QStringList& urls);
    // A later start came without a link: the user wants to see the program.
    void startedAgain();
    // A hand-over that had to be refused, with the reason.
    void refused(const QString& reason);

private:
    void receive(QLocalSocket* socket);

    QString m_lockPath;
    QString m_socketName;
    int m_lockFd = -1;
    QLocalServer m_server;
};

}  // namespace pendra::shell
