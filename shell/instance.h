#pragma once
// One running Pendra per user: the first start holds a lock and listens on a local socket;
// a later start hands its "pendra:" URLs to it and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

namespace pendra::shell {

// The "pendra:" URLs among the arguments (the program's own name excluded).
QStringList deepLinkArguments(const QStringList& arguments, QStringList* ignored = nullptr);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `lockPath` and `socketName` identify the instance of this user.
    SingleInstance(QString lockPath, QString socketName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; it then listens for hand-overs.
    bool acquire();
    // Delivers the URLs to the running instance; false when none answered within the time limit.
    bool handOver(const QStringList& urls, int timeoutMs = 900) const;

    static QString defaultSocketName(const QString& appId);

signals:
    void urlsReceived(const QStringList& urls);

private:
    void receive(QLocalSocket* socket);

    QString m_socketName;
    QLockFile m_lock;
    QLocalServer m_server;
};

}  // namespace pendra::shell
