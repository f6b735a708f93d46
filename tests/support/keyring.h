#pragma once
// A keyring daemon of a desktop session for one test: gnome-keyring-daemon on a private session
// bus, in the given environment's home, its login keyring unlocked with a test password.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest/QtTest>
#include <memory>

#include "session_bus.h"

namespace support {

class Keyring {
public:
    // Puts the bus into `env`: the programs started with it use this keyring.
    explicit Keyring(QProcessEnvironment& env)
        : m_ownBus(std::make_unique<SessionBus>(false))
        , m_address(m_ownBus->address())
    {
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        start(env);
    }
    // On the session bus that `env` already names (a desktop's, with its other services).
    Keyring(const QProcessEnvironment& env, const QString& busAddress)
        : m_address(busAddress)
    {
        start(env);
    }
    ~Keyring()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    QString busAddress() const { return m_address; }
    // Named by its bus: a test may start one keyring after another.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, "keyring " + m_address); }
    // Whether the daemon answers on the bus (it takes a moment to start).
    bool ready() const { return connection().interface()->isServiceRegistered("org.freedesktop.secrets"); }

private:
    void start(const QProcessEnvironment& env)
    {
        m_daemon.setProcessEnvironment(env);
        m_daemon.start("gnome-keyring-daemon", {"--foreground", "--components=secrets", "--unlock"});
        m_daemon.write("test-password");
        m_daemon.closeWriteChannel();
    }

    std::unique_ptr<SessionBus> m_ownBus;
    QString m_address;
    QProcess m_daemon;
};

}  // namespace support
