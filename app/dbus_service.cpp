/*
 * Puts the running program on the session bus. The two adaptors turn incoming calls into a
 * RemoteCommand and pass it to DBusService::answer, which runs it and sends the reply itself once
 * the command has answered; links take their own way, through the gate to the link handler. In the
 * other direction, a change in the store starts a timer, and when it fires the properties are
 * compared with those last announced and the difference is sent as a signal. None of these signals
 * goes out until publish() has succeeded.
 */
#include "dbus_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

#include "deep_links.h"
#include "instance.h"
#include "link_gate.h"
#include "log_categories.h"
#include "store.h"

namespace pendra::app {
namespace {

// Sent for every answer whose code is not DONE, so FAILED and NOT_DONE look the same to a caller;
// the answer's text travels with it.
const QString NOT_DONE_ERROR = QStringLiteral("cz.pendra.desktop.Error.NotDone");
const QString UNKNOWN_ACTION_ERROR = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString TOO_MANY_LINKS_ERROR = QStringLiteral("cz.pendra.desktop.Error.TooManyLinks");

}  // namespace

DBusService::DBusService(RemoteControl& remote, DeepLinkHandler& links, LinkGate& gate, Store& store)
    : m_remote(remote)
    , m_links(links)
    , m_gate(gate)
{
    // The timer runs once per burst: the first change starts it, and later ones find it active and
    // do nothing. Changes at 0, 300 and 900 ms give one announcement at about 1000 ms, which reads
    // the state as it is then, so the last change is not lost.
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(1000);
    connect(&m_throttle, &QTimer::timeout, this, &DBusService::announceChanges);
    connect(&store, &Store::changed, this, [this] {
        if (m_published && !m_throttle.isActive())
            m_throttle.start();
    });
    // As children of this object the adaptors are deleted with it, and ExportAdaptors in publish()
    // finds them there.
    new ControlAdaptor(*this);
    new ApplicationAdaptor(*this);
}

Result<> DBusService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Failure{"no D-Bus session bus: Pendra is not on it"};
    // The object is exported before the name is taken, so a client that sees the name appear can
    // call it at once.
    if (!bus.registerObject(PATH, this, QDBusConnection::ExportAdaptors))
        return Failure{QStringLiteral("cannot export %1 on the session bus: %2").arg(PATH, bus.lastError().message())};
    // Not queued: a name that another process holds stays its own.
    if (bus.interface()->registerService(NAME, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement) !=
        QDBusConnectionInterface::ServiceRegistered)
        return Failure{QStringLiteral("cannot own the name %1 on the session bus").arg(NAME)};
    // Set only when both the object and the name are there; until then the store's changes start
    // no timer. The properties of this moment are the base that the first signal is measured
    // against.
    m_published = true;
    m_announced = properties();
    return {};
}

QVariantMap DBusService::properties() const
{
    // One snapshot serves all the values, so they agree with each other. Seconds are rounded to
    // whole ones, which keeps a move from 61.2 to 61.4 from counting as a change of the number.
    const TrackerStatus status = m_remote.status();
    return {{"Text", statusLine(status)},
            {"Unlogged", qlonglong(std::llround(status.unlogged))},
            {"ActiveUnlogged", qlonglong(std::llround(status.activeUnlogged))},
            {"ActiveRequests", status.active},
            {"Paused", status.paused},
            {"Logging", status.logging}};
}

void DBusService::announceChanges()
{
    // Only entries that differ from the last announcement are sent. A change that was undone
    // within the second, such as a pause and a resume, may leave nothing to send.
    const QVariantMap now = properties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The arguments the standard signal requires, in this order: the interface, the changed
    // values, and the names of properties changed without a value. The last is empty because each
    // changed value is sent along.
    signal << QString::fromLatin1(NAME) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void DBusService::answer(RemoteCommand command, const QDBusMessage& message, Reply reply) const
{
    // Without this Qt would answer with the slot's own return value as soon as the slot returns,
    // and the caller would get that instead of the real answer.
    message.setDelayedReply(true);
    // The message is captured by copy because the command may answer after the slot has returned,
    // when the store is still loading. A code other than DONE becomes an error whatever kind of
    // reply was asked for; Text and Json then differ only in the text that the command has already
    // produced.
    m_remote.run(command, reply == Reply::Json, [message, reply](const RemoteAnswer& answer) {
        QDBusConnection::sessionBus().send(answer.code != exit_code::DONE
                                               ? message.createErrorReply(NOT_DONE_ERROR, answer.text)
                                           : reply == Reply::Nothing ? message.createReply()
                                                                     : message.createReply(answer.text));
    });
}

ControlAdaptor::ControlAdaptor(DBusService& service)
    : QDBusAbstractAdaptor(&service)
    , m_service(service)
{
}

QString ControlAdaptor::run(RemoteCommand command, const QDBusMessage& message, DBusService::Reply reply)
{
    // The empty string returned below is never sent, since answer() has marked the reply as
    // delayed.
    m_service.answer(command, message, reply);
    return {};
}

QString ControlAdaptor::Status(bool json, const QDBusMessage& message)
{
    return run(RemoteCommand::Status, message, json ? DBusService::Reply::Json : DBusService::Reply::Text);
}
QString ControlAdaptor::Pause(const QDBusMessage& message)
{
    return run(RemoteCommand::Pause, message);
}
QString ControlAdaptor::Resume(const QDBusMessage& message)
{
    return run(RemoteCommand::Resume, message);
}
QString ControlAdaptor::TogglePause(const QDBusMessage& message)
{
    return run(RemoteCommand::TogglePause, message);
}
QString ControlAdaptor::Open(const QDBusMessage& message)
{
    return run(RemoteCommand::Open, message);
}
QString ControlAdaptor::Add(const QDBusMessage& message)
{
    return run(RemoteCommand::Add, message);
}
QString ControlAdaptor::Send(const QDBusMessage& message)
{
    return run(RemoteCommand::Send, message);
}

ApplicationAdaptor::ApplicationAdaptor(DBusService& service)
    : QDBusAbstractAdaptor(&service)
    , m_service(service)
{
}

void ApplicationAdaptor::Activate(const QVariantMap&, const QDBusMessage& message)
{
    m_service.answer(RemoteCommand::Open, message, DBusService::Reply::Nothing);
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&, const QDBusMessage& message)
{
    QStringList links;
    // Anything that is not a deep link is dropped without an error, before the gate sees the list:
    // of three URIs with one link, the gate is asked about one.
    std::copy_if(uris.begin(), uris.end(), std::back_inserter(links), shell::isDeepLink);
    const Result<QStringList> taken = m_service.linkGate().admit(links);
    if (!taken) {
        qCWarning(lcShell).noquote() << "refused" << links.size() << "links over D-Bus:" << taken.why();
        // Stops Qt's automatic empty reply, so the caller gets the error alone. On the accepted
        // path nothing is delayed, and Qt sends the empty reply when the slot returns.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(TOO_MANY_LINKS_ERROR, taken.why()));
        return;
    }
    m_service.links().handleAll(*taken);
}

void ApplicationAdaptor::ActivateAction(const QString& name, const QVariantList&, const QVariantMap&,
                                        const QDBusMessage& message)
{
    const auto command = remoteCommandNamed(name);
    // The emptiness test must come first, as the second one reads the value. "toggle-pause"
    // passes; "status" is refused like an unknown name, because this interface's replies carry no
    // text to put a status in.
    if (!command || *command == RemoteCommand::Status) {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply(UNKNOWN_ACTION_ERROR, QStringLiteral("Neznámá akce %1.").arg(name)));
        return;
    }
    m_service.answer(*command, message, DBusService::Reply::Nothing);
}

}  // namespace pendra::app
