#pragma once
// A private D-Bus session bus for one test: the desktop's services that a test starts (the
// accessibility bus, a keyring, fakes of the desktop's interfaces) live on it and end with it.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <csignal>

namespace support {

class SessionBus {
public:
    // With `activation`, the bus starts the desktop's services that are installed when they are
    // first called, as a desktop's session bus does; without it, only what the test starts is there.
    explicit SessionBus(bool activation = true)
    {
        // A process group of its own: the services it starts on demand go with it.
        m_daemon.setChildProcessModifier([] { ::setpgid(0, 0); });
        const QStringList arguments = {activation
                                           ? QStringLiteral("--session")
                                           : QStringLiteral("--config-file=" PENDRA_TEST_SUPPORT "/private_bus.conf"),
                                       "--nofork", "--print-address=1", "--address=unix:dir=" + m_dir.path()};
        m_daemon.start("dbus-daemon", arguments);
        if (!m_daemon.waitForStarted())
            return;
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(m_daemon.processId()), SIGTERM);
        if (!m_daemon.waitForFinished(5000))
            ::kill(-pid_t(m_daemon.processId()), SIGKILL);
        m_daemon.waitForFinished(5000);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

}  // namespace support
