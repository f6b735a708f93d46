/*
 * Exports the tray icon and its menu as two D-Bus objects, each a plain QObject carrying an
 * adaptor that answers from the StatusNotifier's members. start() puts both on the bus and follows
 * the tray watcher: when one appears, or a host comes or goes, registerWithWatcher() registers the
 * item and asks whether there is a host, and the answer ends in settle(), which stores it and
 * emits hostingKnown(). Clicks and menu choices travel the other way, from a host to an adaptor
 * slot and then, queued, to the handlers. setStatus() stores a new status first and then signals
 * the hosts to read it.
 */
#include "status_notifier.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>

#include "log_categories.h"

namespace pendra::shell::sni {

// An icon as the item sends it: ARGB32 pixels in network byte order.
struct Pixmap {
    int width = 0;
    int height = 0;
    // Rows follow each other without padding, so the length is width * height * 4: a 16 by 16 icon
    // takes 1024 bytes.
    QByteArray argb;
};
using Pixmaps = QList<Pixmap>;

// Sent as (sa(iiay)ss). The order of the fields in the stream operators makes this signature, so a
// change there changes what hosts receive.
struct ToolTip {
    QString iconName;
    Pixmaps pixmaps;
    QString title;
    QString text;
};

// A menu item with its children, as dbusmenu lays a menu out: (id, properties, [variant child]).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    // On the wire each child is wrapped in a variant, because a D-Bus signature cannot contain
    // itself; the whole is (ia{sv}av) at each level.
    std::vector<MenuLayout> children;
};

// One element of GetGroupProperties' answer, sent as (ia{sv}).
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// Sent as (ias); it appears in the second argument of ItemsPropertiesUpdated.
struct MenuItemPropertyNames {
    int id = 0;
    QStringList names;
};
using MenuItemPropertyNamesList = QList<MenuItemPropertyNames>;

// One element of EventGroup's argument, (isvu): the same four values that Event takes one by one.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

}  // namespace pendra::shell::sni

// The macro has to stand at global scope, so the namespace is closed before these lines and opened
// again after them.
Q_DECLARE_METATYPE(pendra::shell::sni::Pixmap)
Q_DECLARE_METATYPE(pendra::shell::sni::ToolTip)
Q_DECLARE_METATYPE(pendra::shell::sni::MenuLayout)
Q_DECLARE_METATYPE(pendra::shell::sni::MenuItemProperties)
Q_DECLARE_METATYPE(pendra::shell::sni::MenuItemPropertyNames)
Q_DECLARE_METATYPE(pendra::shell::sni::MenuEvent)

namespace pendra::shell {
namespace sni {

// The operators live in the namespace of their types so that argument-dependent lookup finds them
// from Qt's templates. Each pair has to write and read the same fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Pixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}
// Registration needs both directions, even for a type that is only sent here.
const QDBusArgument& operator>>(const QDBusArgument& argument, ToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

// Recursive: marshalling the variant around a child runs this operator again for that child.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayout& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is named so that an item without children still sends a well-formed empty
    // array of variants.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayout& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayout& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // A reused object would otherwise keep its earlier children beside the ones read now.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds a child still in its marshalled form; qdbus_cast unpacks it through
        // this same operator, one level deeper.
        item.children.push_back(qdbus_cast<MenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemPropertyNames& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemPropertyNames& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
// The data stays a variant, as its type depends on the event.
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// Runs before the adaptors are made, as Qt can export only properties and slots whose types it
// knows. The list aliases need a second registration by name: moc keeps the type names as written,
// and an alias is not the name that QList's own type carries.
void registerTypes()
{
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<Pixmaps>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<MenuItemPropertiesList>();
    qDBusRegisterMetaType<MenuItemPropertyNames>();
    qDBusRegisterMetaType<MenuItemPropertyNamesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
    // The lists by the names the adaptors give them.
    qRegisterMetaType<Pixmaps>("pendra::shell::sni::Pixmaps");
    qRegisterMetaType<MenuItemPropertiesList>("pendra::shell::sni::MenuItemPropertiesList");
    qRegisterMetaType<MenuItemPropertyNamesList>("pendra::shell::sni::MenuItemPropertyNamesList");
    qRegisterMetaType<MenuEvents>("pendra::shell::sni::MenuEvents");
}

}  // namespace sni

namespace {

// This name serves both as the service and as the interface in the calls to the watcher.
const QString WATCHER_SERVICE = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
const QString ITEM_PATH = QStringLiteral("/StatusNotifierItem");
// The item's Menu property hands out this path and start() registers the menu there, so hosts find
// the menu only while the two agree.
const QString MENU_PATH = QStringLiteral("/MenuBar");
// The sizes hosts pick from, from a 16-pixel panel to a large one at scale 2.
constexpr int PIXMAP_SIZES[] = {16, 22, 24, 32, 48, 64};

// Renders the icon once for each size. The image's own width and height are sent, not the size
// asked for, because the aspect ratio is kept: a 64 by 32 picture at size 16 becomes 16 by 8.
sni::Pixmaps pixmapsOf(const QIcon& icon)
{
    sni::Pixmaps pixmaps;
    for (const int size : PIXMAP_SIZES) {
        // QIcon does not enlarge a picture beyond its source, so scaled() brings a small one up to
        // the size. ARGB32 is the format with colours not multiplied by alpha.
        const QImage image = icon.pixmap(size)
                                 .toImage()
                                 .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        // An icon without a picture gives null images; the list then stays empty.
        if (image.isNull())
            continue;
        sni::Pixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        // A QRgb is 0xAARRGGBB as a number, so its bytes in memory depend on the machine. In
        // big-endian order they are A, R, G, B everywhere: opaque red, 0xffff0000, goes out as ff
        // ff 00 00.
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian<quint32>(line[x]);
        }
        pixmaps << pixmap;
    }
    return pixmaps;
}

}  // namespace

// org.kde.StatusNotifierItem at /StatusNotifierItem.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(pendra::shell::sni::Pixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(pendra::shell::sni::Pixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(pendra::shell::sni::Pixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(pendra::shell::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // Renders the pixmaps once, not at each read of the property. The StatusNotifier's icon has to
    // be set by now, which holds because the adaptor is made in the body of its constructor.
    StatusNotifierItemAdaptor(QObject* object, StatusNotifier& item)
        : QDBusAbstractAdaptor(object)
        , m_item(item)
        , m_pixmaps(pixmapsOf(item.m_pixmaps))
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("pendra"); }
    QString title() const { return QStringLiteral("Pendra"); }
    // Derived from the stored status at each read, so a host that asks late still gets the current
    // state; NewStatus carries the same string.
    QString status() const
    {
        return m_item.m_status.needsAttention ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
    }
    int windowId() const { return 0; }
    QString iconName() const { return m_item.m_iconName; }
    QString iconThemePath() const { return m_item.m_iconThemePath; }
    sni::Pixmaps iconPixmap() const { return m_pixmaps; }
    // The overlay and attention properties share these empty readers: attention is told by the
    // status alone.
    QString none() const { return {}; }
    sni::Pixmaps noPixmaps() const { return {}; }
    // The icon is the item's own: hosts that draw one in the tooltip take it from there.
    sni::ToolTip toolTip() const { return {m_item.m_iconName, {}, title(), m_item.m_status.line}; }
    // The menu opens on a left click too, as on the other tray.
    bool itemIsMenu() const { return true; }
    QDBusObjectPath menu() const { return QDBusObjectPath(MENU_PATH); }

public slots:
    // A host that shows no menu of its own asks the item to show one.
    void ContextMenu(int x, int y)
    {
        // Does the same as Activate, so the menu opens at the given point whichever of the two a
        // host calls.
        later([this, x, y] { m_item.m_handlers.activate(QPoint(x, y)); });
    }
    void Activate(int x, int y)
    {
        later([this, x, y] { m_item.m_handlers.activate(QPoint(x, y)); });
    }
    void SecondaryActivate(int, int)
    {
        later([this] { m_item.m_handlers.secondaryActivate(); });
    }
    // Accepts the call so that turning the wheel over the icon gets an answer and no error.
    void Scroll(int, const QString&) {}

signals:
    // A signal tells hosts to read the property again; only NewStatus carries its new value.
    // setStatus() emits NewStatus and NewToolTip, while the title and the icon keep their values
    // from construction.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // After the call's answer: what it does may take a while, or end the program.
    void later(std::function<void()> what) { QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection); }

    // The owner outlives this adaptor: the adaptor is a child of m_itemObject, which is itself a
    // member of the owner.
    StatusNotifier& m_item;
    sni::Pixmaps m_pixmaps;
};

// com.canonical.dbusmenu at /MenuBar: the menu as one level below the root (id 0), the items
// numbered from 1 in their order.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    DBusMenuAdaptor(QObject* object, StatusNotifier& item)
        : QDBusAbstractAdaptor(object)
        , m_item(item)
    {
    }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // Types in full, as the bus looks them up by the names written here.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   pendra::shell::sni::MenuLayout& layout)
    {
        // The return value and `layout` are the two results of the call. Only the root has
        // children, so depth -1 (no limit) and depth 1 give the same answer and depth 0 gives the
        // item alone. With seven entries the root gets children 1 to 7; an unknown id comes back
        // with no properties.
        layout = {parentId, properties(parentId, propertyNames), {}};
        if (parentId == 0 && recursionDepth != 0)
            for (int id = 1; id <= int(m_item.m_menu.size()); ++id)
                layout.children.push_back({id, properties(id, propertyNames), {}});
        return REVISION;
    }
    pendra::shell::sni::MenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                                  const QStringList& propertyNames)
    {
        // An unknown id is left out of the answer and does not fail the call for the others.
        sni::MenuItemPropertiesList found;
        for (const int id : ids)
            if (exists(id))
                found << sni::MenuItemProperties{id, properties(id, propertyNames)};
        return found;
    }
    QDBusVariant GetProperty(int id, const QString& name) { return QDBusVariant(properties(id, {name}).value(name)); }
    void Event(int id, const QString& eventId, const QDBusVariant&, uint)
    {
        // The root passes exists(), so id > 0 keeps the index from becoming -1; id 2 picks
        // m_menu[1]. The entry's text id is copied now and the handler runs from the event loop,
        // after the host has its answer. A separator hands on its empty id, which the handler has
        // to ignore.
        if (eventId == QLatin1String("clicked") && id > 0 && exists(id))
            QMetaObject::invokeMethod(
                this, [this, chosen = m_item.m_menu[size_t(id - 1)].id] { m_item.m_handlers.chosen(chosen); },
                Qt::QueuedConnection);
    }
    QList<int> EventGroup(const pendra::shell::sni::MenuEvents& events)
    {
        // Known items take effect even when others in the group are unknown; those are reported
        // back by id.
        QList<int> unknown;
        for (const sni::MenuEvent& event : events) {
            if (exists(event.id))
                Event(event.id, event.eventId, event.data, event.timestamp);
            else
                unknown << event.id;
        }
        return unknown;
    }
    // False says that the layout a host already holds is still good, as the entries are fixed at
    // construction.
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        for (const int id : ids)
            if (!exists(id))
                idErrors << id;
        // No item needs a new layout; the unknown ids travel in idErrors.
        return {};
    }

signals:
    void ItemsPropertiesUpdated(const pendra::shell::sni::MenuItemPropertiesList& updated,
                                const pendra::shell::sni::MenuItemPropertyNamesList& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    static constexpr uint REVISION = 1;  // the menu never changes

    // The root counts as existing and the entries are numbered from 1, so the upper bound is the
    // size itself: seven entries make 0 to 7 valid.
    bool exists(int id) const { return id >= 0 && id <= int(m_item.m_menu.size()); }
    // Collects what the item has, then narrows it to the wanted names. An empty list means all of
    // them, names the item lacks are skipped, and an unknown id gives an empty map.
    QVariantMap properties(int id, const QStringList& wanted) const
    {
        QVariantMap all;
        if (id == 0) {
            // Tells hosts that the root's children are to be shown as a menu.
            all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else if (exists(id)) {
            const TrayMenuEntry& entry = m_item.m_menu[size_t(id - 1)];
            if (entry.id.isEmpty()) {
                all.insert(QStringLiteral("type"), QStringLiteral("separator"));
            } else {
                // An underscore marks the access key in a label; the texts have none.
                all.insert(QStringLiteral("label"), QString(entry.text).replace('_', QLatin1String("__")));
                all.insert(QStringLiteral("enabled"), true);
                all.insert(QStringLiteral("visible"), true);
            }
        }
        if (wanted.isEmpty())
            return all;
        QVariantMap chosen;
        for (const QString& name : wanted)
            if (all.contains(name))
                chosen.insert(name, all.value(name));
        return chosen;
    }

    StatusNotifier& m_item;
};

// The process id in the service name keeps two running instances apart: process 1234 becomes
// org.kde.StatusNotifierItem-1234-1. Nothing is on the bus until start().
StatusNotifier::StatusNotifier(QDBusConnection bus, std::vector<TrayMenuEntry> menu, QString iconName,
                               QString iconThemePath, QIcon pixmaps, Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_menu(std::move(menu))
    , m_iconName(std::move(iconName))
    , m_iconThemePath(std::move(iconThemePath))
    , m_pixmaps(std::move(pixmaps))
    , m_handlers(std::move(handlers))
    , m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()))
{
    sni::registerTypes();
    // Each adaptor belongs to the object it is attached to, and is deleted with it.
    m_item = new StatusNotifierItemAdaptor(&m_itemObject, *this);
    m_menuAdaptor = new DBusMenuAdaptor(&m_menuObject, *this);
}

// Takes the objects off the bus before the members go, so that no call reaches an adaptor whose
// owner is being destroyed.
StatusNotifier::~StatusNotifier()
{
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterObject(ITEM_PATH);
    m_bus.unregisterObject(MENU_PATH);
    m_bus.unregisterService(m_serviceName);
}

bool StatusNotifier::start()
{
    if (!m_bus.isConnected())
        return false;
    // The name comes last, so whoever sees it finds both objects in place. ExportAdaptors shows
    // only the adaptors' interfaces. If one step fails, what was registered before it stays until
    // the destructor.
    if (!m_bus.registerObject(ITEM_PATH, &m_itemObject, QDBusConnection::ExportAdaptors) ||
        !m_bus.registerObject(MENU_PATH, &m_menuObject, QDBusConnection::ExportAdaptors) ||
        !m_bus.registerService(m_serviceName)) {
        qCWarning(lcShell) << "the tray item cannot be put on the session bus:" << m_bus.lastError().message();
        return false;
    }
    m_watcher.setConnection(m_bus);
    m_watcher.addWatchedService(WATCHER_SERVICE);
    // Covers a watcher that appears, one that goes and one that is replaced; a new owner knows
    // nothing of the item, so it is registered again.
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty())
                    settle(false);  // its answers still awaited come back as errors
                else
                    registerWithWatcher();
            });
    // Hosts come and go while the watcher stays (a panel restarting beside it).
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(WATCHER_SERVICE, WATCHER_PATH, WATCHER_SERVICE, QString::fromLatin1(signal), this,
                      SLOT(registerWithWatcher()));
    // The signals tell only of changes, so a watcher that is already there has to be asked now.
    // They are connected first, so one arriving in between is not missed. The answer comes through
    // the event loop, after the caller has had time to connect to hostingKnown().
    if (watcherPresent())
        registerWithWatcher();
    return true;
}

bool StatusNotifier::watcherPresent() const
{
    // interface() is null without a connection, so the order of the two tests matters. The
    // question to the bus blocks until it is answered; a failed one counts as no watcher.
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(WATCHER_SERVICE);
}

// Registering again is harmless: a watcher lists an item once.
void StatusNotifier::registerWithWatcher()
{
    // Balanced by exactly one answered() for each call: after a failed registration, or after the
    // second question's reply.
    ++m_asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(WATCHER_SERVICE, WATCHER_PATH, WATCHER_SERVICE,
                                                             QStringLiteral("RegisterStatusNotifierItem"))
                              << m_serviceName;
    // Asynchronous, so a slow watcher does not hold up the interface. As a child of this object
    // the pending call goes with it, and its callback does not run later.
    auto* registered = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(registered, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) {
            qCInfo(lcShell) << "the tray watcher did not take the item:" << done->error().message();
            return answered(false);
        }
        // A watcher takes items even when nothing displays them, so a successful registration is
        // followed by the question whether it has a host.
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(WATCHER_SERVICE, WATCHER_PATH,
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << WATCHER_SERVICE << QStringLiteral("IsStatusNotifierHostRegistered");
        auto* asked = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
        connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *answer;
            // A failed reply counts as no host. The property arrives wrapped in a variant, which
            // is opened before the conversion.
            answered(!reply.isError() && reply.value().variant().toBool());
        });
    });
}

void StatusNotifier::answered(bool hosted)
{
    // Lowered before settle() emits, because listeners check asking() when they hear the signal.
    // With two registrations under way the count goes 2, 1, 0: after the first answer asking() is
    // still true, and the last one decides.
    m_asking = std::max(0, m_asking - 1);
    settle(hosted);
}

// Emits even when the value is the same, since listeners also wait to hear that the question is
// over; only a change is logged.
void StatusNotifier::settle(bool hosted)
{
    if (hosted != m_hosted)
        qCInfo(lcShell) << (hosted ? "the tray icon is hosted over the session bus"
                                   : "no tray host on the session bus");
    m_hosted = hosted;
    emit hostingKnown();
}

void StatusNotifier::setStatus(const TrayStatus& status)
{
    // Stored before any signal goes out, so status() below and a host that reads at once both see
    // the new values.
    const TrayStatus before = std::exchange(m_status, status);
    // A change of attention is told at once, whatever the tooltip's timer says, and counts as a
    // tooltip refresh too.
    if (status.needsAttention != before.needsAttention) {
        emit m_item->NewStatus(m_item->status());
        emit m_item->NewToolTip();
        m_toolTipSent.start();
    } else if (status.line != before.line &&
               (!m_toolTipSent.isValid() || m_toolTipSent.hasExpired(TOOLTIP_REFRESH_MS))) {
        // The line's clock changes every second; a host asked to read it that often would wake
        // with it. It reads the current line whenever it does.
        emit m_item->NewToolTip();
        // Restarted only when a signal was sent, so skipped changes do not push the next one back:
        // a line that changes every second is announced about every ten seconds.
        m_toolTipSent.start();
    }
}

}  // namespace pendra::shell

#include "status_notifier.moc"
