/*
 * Asks the X server and desktop services over D-Bus how long the user has been idle and whether
 * the session is locked, and listens for the machine going to sleep. Each source answers with a
 * value or with nothing, and nothing stands for every kind of failure, so the caller can try the
 * next source. idleSources() and lockSources() build the lists in order of preference, because the
 * caller keeps the first that answers. The queries block the calling thread, which is why those
 * over D-Bus carry a short time limit.
 */
#include "activity_sources.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace pendra::shell {

namespace {

// A desktop service that hangs must not hold up the once-a-second round for long.
constexpr int callTimeoutMs = 500;

// Gives the first value of the reply. A closed bus, an error, a timeout and a reply without values
// all come back as nothing.
std::optional<QVariant> callForOne(const QDBusConnection& bus, const QString& service, const QString& path,
                                   const QString& interface, const QString& method, const QVariantList& args = {})
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    call.setAutoStartService(false);  // ask what runs; never start a service for this
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

const QString login1 = QStringLiteral("org.freedesktop.login1");

}  // namespace

// Each step can end the set-up early. m_root is assigned only at the very end, and idleMs() takes
// a zero root as "no answer", so a half-made source is passed over.
X11IdleSource::X11IdleSource()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    // Never null, even when connecting fails: the failure shows in xcb_connection_has_error(), and
    // the connection must be released all the same, as the destructor does.
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Walks to the screen that the display's name selects: ":0.1" gives screenNumber 1, so one
    // step. If the list ends first, rem is 0 and no root is set.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        m_root = screens.data->root;
}

X11IdleSource::~X11IdleSource()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::optional<std::uint64_t> X11IdleSource::idleMs()
{
    // The connection is checked at every query, as the X server can go away after the set-up.
    if (!m_root || xcb_connection_has_error(m_connection))
        return std::nullopt;
    xcb_screensaver_query_info_reply_t* info =
        xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (!info)
        return std::nullopt;
    // The reply was allocated by xcb and belongs to the caller, so the value is copied out before
    // it is freed.
    const std::uint64_t ms = info->ms_since_user_input;
    std::free(info);
    return ms;
}

// Nothing is checked here; a service that does not run shows only when idleMs() asks it.
DBusIdleSource::DBusIdleSource(QDBusConnection bus, QString service, QString path, QString interface, QString method)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_path(std::move(path))
    , m_interface(std::move(interface))
    , m_method(std::move(method))
{
}

std::optional<std::uint64_t> DBusIdleSource::idleMs()
{
    const std::optional<QVariant> answer = callForOne(m_bus, m_service, m_path, m_interface, m_method);
    // Stays false without an answer or when the answer is no number, which keeps a failure apart
    // from a true reading of 0 ms.
    bool ok = false;
    const qulonglong ms = answer ? answer->toULongLong(&ok) : 0;
    return ok ? std::optional<std::uint64_t>(ms) : std::nullopt;
}

std::optional<bool> LogindLockSource::locked()
{
    // The "auto" path stands for the caller's own session, so no session id has to be looked up
    // first.
    const std::optional<QVariant> answer =
        callForOne(m_bus, login1, QStringLiteral("/org/freedesktop/login1/session/auto"),
                   QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint")});
    if (!answer || !answer->canConvert<QDBusVariant>())
        return std::nullopt;
    // Properties.Get wraps the property in a variant of its own, so it is unpacked once more.
    // Anything but a bool counts as no answer, not as unlocked.
    const QVariant value = answer->value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<bool> ScreenSaverLockSource::locked()
{
    const std::optional<QVariant> answer =
        callForOne(m_bus, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                   QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetActive"));
    // The type is checked strictly, since toBool() would also turn a number or a string into an
    // answer.
    if (!answer || answer->typeId() != QMetaType::Bool)
        return std::nullopt;
    return answer->toBool();
}

bool isWaylandSession()
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    // The session type decides whenever it is set: with "x11" the result is false even if
    // WAYLAND_DISPLAY exists. That variable counts only when the type is empty.
    return type.isEmpty() ? qEnvironmentVariableIsSet("WAYLAND_DISPLAY") : type == QLatin1String("wayland");
}

std::vector<std::unique_ptr<IdleSource>> idleSources(bool waylandSession, const QDBusConnection& sessionBus)
{
    std::vector<std::unique_ptr<IdleSource>> sources;
    // Under Wayland an X server may run as well, for X programs, but it sees only the input that
    // goes to them. It would still answer and, being first in the list, be chosen with idle times
    // that are too long.
    if (!waylandSession)
        sources.push_back(std::make_unique<X11IdleSource>());
    // GNOME's compositor.
    sources.push_back(std::make_unique<DBusIdleSource>(sessionBus, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                       QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                       QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                       QStringLiteral("GetIdletime")));
    // KDE and others; the answer is in milliseconds, as KDE gives it.
    sources.push_back(std::make_unique<DBusIdleSource>(
        sessionBus, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime")));
    return sources;
}

std::vector<std::unique_ptr<LockSource>> lockSources(const QDBusConnection& systemBus,
                                                     const QDBusConnection& sessionBus)
{
    std::vector<std::unique_ptr<LockSource>> sources;
    // Logind comes first; the screen saver service is used only when logind gives no answer.
    sources.push_back(std::make_unique<LogindLockSource>(systemBus));
    sources.push_back(std::make_unique<ScreenSaverLockSource>(sessionBus));
    return sources;
}

SleepSignal::SleepSignal(const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent)
{
    // connect() is not const, so it needs a copy; the copy shares the same underlying connection.
    QDBusConnection bus = systemBus;
    // Without a system bus the signal never comes, and round() in the activity monitor then finds
    // a sleep only by comparing the clocks. The slot's bool is true before the sleep and false
    // after waking.
    if (bus.isConnected())
        bus.connect(login1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

}  // namespace pendra::shell
