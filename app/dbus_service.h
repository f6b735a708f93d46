#pragma once
// The running program on the session bus, for desktop scripts and panel applets: it owns the name
// cz.pendra.desktop and exports /cz/pendra/desktop with
// - cz.pendra.desktop: the status as properties (PropertiesChanged at most once a second, and only
//   for what changed) and the command line's actions as methods, answering the same words; an
//   action that cannot be done now answers the error cz.pendra.desktop.Error.NotDone;
// - org.freedesktop.Application: Activate (the main window), Open ("pendra:" links) and
//   ActivateAction (the actions by their command-line names).

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "remote_control.h"
#include "result.h"

namespace pendra {
class DeepLinkHandler;
class LinkGate;
class Store;
}  // namespace pendra

namespace pendra::app {

class DBusService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* NAME = "cz.pendra.desktop";
    static constexpr const char* PATH = "/cz/pendra/desktop";

    // `gate` bounds the links that Open takes.
    DBusService(RemoteControl& remote, DeepLinkHandler& links, LinkGate& gate, Store& store);

    // Registers the object and takes the name, or says why it could not.
    Result<> publish();

    const RemoteControl& remote() const { return m_remote; }
    DeepLinkHandler& links() { return m_links; }
    LinkGate& linkGate() { return m_gate; }
    // Runs the command for the D-Bus call `message` and answers it when the command has answered:
    // with the answer's words, the status in JSON, or nothing (org.freedesktop.Application).
    enum class Reply { Text, Json, Nothing };
    void answer(RemoteCommand command, const QDBusMessage& message, Reply reply) const;
    // The properties as they are now, by their D-Bus names.
    QVariantMap properties() const;

private:
    void announceChanges();

    RemoteControl& m_remote;
    DeepLinkHandler& m_links;
    LinkGate& m_gate;
    QVariantMap m_announced;
    QTimer m_throttle;  // one announcement a second at most
    bool m_published = false;
};

class ControlAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "cz.pendra.desktop")
    Q_PROPERTY(QString Text READ text)
    Q_PROPERTY(qlonglong Unlogged READ unlogged)
    Q_PROPERTY(qlonglong ActiveUnlogged READ activeUnlogged)
    Q_PROPERTY(int ActiveRequests READ activeRequests)
    Q_PROPERTY(bool Paused READ paused)
    Q_PROPERTY(bool Logging READ logging)

public:
    explicit ControlAdaptor(DBusService& service);

    QString text() const { return m_service.properties().value("Text").toString(); }
    qlonglong unlogged() const { return m_service.properties().value("Unlogged").toLongLong(); }
    qlonglong activeUnlogged() const { return m_service.properties().value("ActiveUnlogged").toLongLong(); }
    int activeRequests() const { return m_service.properties().value("ActiveRequests").toInt(); }
    bool paused() const { return m_service.properties().value("Paused").toBool(); }
    bool logging() const { return m_service.properties().value("Logging").toBool(); }

public slots:
    // The answers come when the command has run: these return values are placeholders.
    QString Status(bool json, const QDBusMessage& message);
    QString Pause(const QDBusMessage& message);
    QString Resume(const QDBusMessage& message);
    QString TogglePause(const QDBusMessage& message);
    QString Open(const QDBusMessage& message);
    QString Add(const QDBusMessage& message);
    QString Send(const QDBusMessage& message);

private:
    QString run(RemoteCommand command, const QDBusMessage& message,
                DBusService::Reply reply = DBusService::Reply::Text);

    DBusService& m_service;
};

class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(DBusService& service);

public slots:
    void Activate(const QVariantMap& platformData, const QDBusMessage& message);
    void Open(const QStringList& uris, const QVariantMap& platformData, const QDBusMessage& message);
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData,
                        const QDBusMessage& message);

private:
    DBusService& m_service;
};

}  // namespace pendra::app
