#include "instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace pendra::shell {
namespace {

constexpr qint64 MAX_MESSAGE = 64 * 1024;

}  // namespace

QStringList deepLinkArguments(const QStringList& arguments, QStringList* ignored)
{
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.trimmed().startsWith("pendra:", Qt::CaseInsensitive))
            urls << argument;
        else if (ignored)
            *ignored << argument;
    }
    return urls;
}

SingleInstance::SingleInstance(QString lockPath, QString socketName, QObject* parent)
    : QObject(parent), m_socketName(std::move(socketName)), m_lock(lockPath)
{
    m_lock.setStaleLockTime(0);  // a lock whose process is gone is stale at once
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            receive(socket);
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::defaultSocketName(const QString& appId)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + "/" + appId + ".sock";
    return QDir::tempPath() + "/" + appId + "-" + QString::number(::getuid()) + ".sock";
}

bool SingleInstance::acquire()
{
    if (!m_lock.tryLock(0))
        return false;
    QLocalServer::removeServer(m_socketName);  // left behind by an instance that crashed
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(m_socketName);
}

bool SingleInstance::handOver(const QStringList& urls, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact) + "\n";
    // The running instance may still be starting: try again until the time limit.
    while (clock.elapsed() < timeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(m_socketName);
        if (socket.waitForConnected(int(std::max<qint64>(1, timeoutMs - clock.elapsed())))) {
            socket.write(message);
            socket.flush();
            while (socket.bytesAvailable() < 3 && clock.elapsed() < timeoutMs &&
                   socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - clock.elapsed())))) {
            }
            if (socket.readAll().startsWith("ok"))
                return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::receive(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MAX_MESSAGE)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(MAX_MESSAGE);
        QStringList urls;
        for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
            if (value.isString() && value.toString().trimmed().startsWith("pendra:", Qt::CaseInsensitive))
                urls << value.toString();
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
        if (!urls.isEmpty())
            emit urlsReceived(urls);
    });
}

}  // namespace pendra::shell
