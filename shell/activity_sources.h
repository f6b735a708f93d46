#pragma once
// Where the activity monitor reads the user's presence from: the idle time of this session (the X
// server's screen-saver extension, or the desktop's D-Bus idle interfaces on Wayland) and whether
// the session is locked (logind, or the screensaver on the session bus). Each source answers with
// nothing when it cannot, so the monitor can try the next one.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace pendra::shell {

class IdleSource {
public:
    virtual ~IdleSource() = default;
    virtual QString name() const = 0;
    // Milliseconds since the last keyboard or mouse input of this session.
    virtual std::optional<std::uint64_t> idleMs() = 0;
};

class LockSource {
public:
    virtual ~LockSource() = default;
    virtual QString name() const = 0;
    virtual std::optional<bool> locked() = 0;
};

// The X server's MIT-SCREEN-SAVER extension, over a connection of its own.
class X11IdleSource final : public IdleSource {
public:
    X11IdleSource();
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    QString name() const override { return QStringLiteral("the X11 screen-saver extension"); }
    std::optional<std::uint64_t> idleMs() override;

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

// A D-Bus method without arguments that answers with the idle time in milliseconds.
class DBusIdleSource final : public IdleSource {
public:
    DBusIdleSource(QDBusConnection bus, QString service, QString path, QString interface, QString method);
    QString name() const override { return m_interface + '.' + m_method; }
    std::optional<std::uint64_t> idleMs() override;

private:
    QDBusConnection m_bus;
    QString m_service, m_path, m_interface, m_method;
};

// logind's LockedHint of this session (its "auto" object: the caller's session, or the user's
// graphical one when the caller runs outside any).
class LogindLockSource final : public LockSource {
public:
    explicit LogindLockSource(QDBusConnection systemBus)
        : m_bus(std::move(systemBus))
    {
    }
    QString name() const override { return QStringLiteral("logind's LockedHint"); }
    std::optional<bool> locked() override;

private:
    QDBusConnection m_bus;
};

// The screensaver's active state on the session bus.
class ScreenSaverLockSource final : public LockSource {
public:
    explicit ScreenSaverLockSource(QDBusConnection sessionBus)
        : m_bus(std::move(sessionBus))
    {
    }
    QString name() const override { return QStringLiteral("org.freedesktop.ScreenSaver.GetActive"); }
    std::optional<bool> locked() override;

private:
    QDBusConnection m_bus;
};

// On X11 the X server knows the input best; on Wayland an X server would only see the input of
// its own clients, so the compositor's D-Bus interfaces come first there and X11 is not asked.
std::vector<std::unique_ptr<IdleSource>> idleSources(bool waylandSession, const QDBusConnection& sessionBus);
std::vector<std::unique_ptr<LockSource>> lockSources(const QDBusConnection& systemBus,
                                                     const QDBusConnection& sessionBus);
bool isWaylandSession();

// logind's PrepareForSleep: true before the machine sleeps, false after it woke up.
class SleepSignal : public QObject {
    Q_OBJECT
public:
    explicit SleepSignal(const QDBusConnection& systemBus, QObject* parent = nullptr);

signals:
    void preparing(bool goingToSleep);

private slots:
    void onPrepareForSleep(bool goingToSleep) { emit preparing(goingToSleep); }
};

}  // namespace pendra::shell
