/*
 * Reads another program's accessibility tree over D-Bus and triggers its controls. The constructor
 * asks the session bus for the address of the accessibility bus, and the queries then go there as
 * blocking calls. Children come back as pairs of bus name and object path, which are turned into
 * nodes and filtered by name, visibility or role. A node is a copy made at the time of reading, so
 * after the interface changes it has to be fetched again; pressing and reading a value use only
 * its bus and path to reach the live object.
 */
#pragma once
// The program's controls as desktop accessibility tools see them from outside: the AT-SPI tree on
// the session bus's accessibility bus, read and pressed as a screen reader or a UI test does.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRect>
#include <QtTest/QtTest>
#include <functional>
#include <vector>

namespace support {

// The pair of bus and path addresses the object; the other fields are what it reported when read.
// A default node, with an empty path, stands for "not found", and callers test for that.
struct AtSpiNode {
    QString bus;
    QString path;
    QString role;  // AT-SPI's role name: "push button", "frame", "slider", …
    QString name;
    QRect extents;  // screen coordinates as the program reports them (logical pixels)
    bool showing = false;
    bool enabled = true;
    bool checked = false;

    // The roles of controls a user operates.
    bool interactive() const
    {
        static const QStringList roles = {"push button", "toggle button", "check box",   "radio button", "slider",
                                          "text",        "entry",         "spin button", "scroll bar",   "menu item",
                                          "combo box",   "link",          "page tab"};
        return roles.contains(role);
    }
};

class AtSpi {
public:
    // Connects to the accessibility bus of the session bus at that address.
    explicit AtSpi(const QString& sessionBusAddress)
    {
        // Qt keeps connections by name for the whole process, and connecting under a name in use
        // returns the existing connection. Keep one AtSpi alive at a time, or a second one shares
        // the first one's connections.
        QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, "atspi-session");
        QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", session);
        const QDBusReply<QString> address = launcher.call("GetAddress");
        // Without a valid address m_bus stays the unopened placeholder, and connected() returns
        // false.
        if (address.isValid())
            m_bus = QDBusConnection::connectToBus(address.value(), "atspi");
    }
    ~AtSpi()
    {
        // Frees the names, so that a later AtSpi can connect to another address under them. The
        // accessibility connection itself closes once m_bus, the last reference held here, is
        // gone.
        QDBusConnection::disconnectFromBus("atspi");
        QDBusConnection::disconnectFromBus("atspi-session");
    }
    bool connected() const { return m_bus.isConnected(); }

    // The shown frames (windows) of the application of that name.
    std::vector<AtSpiNode> frames(const QString& application = "Pendra") const
    {
        std::vector<AtSpiNode> found;
        // The registry's root has the running applications as children, and an application's own
        // children are its top-level windows, hence the two nested loops.
        for (const auto& [bus, path] : children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")) {
            if (node(bus, path).name != application)
                continue;
            for (const auto& [fbus, fpath] : children(bus, path)) {
                const AtSpiNode frame = node(fbus, fpath);
                // Only the showing state is tested, not the role.
                if (frame.showing)
                    found.push_back(frame);
            }
        }
        return found;
    }
    // The shown frame of that name; an empty node when there is not exactly one.
    AtSpiNode frame(const QString& name) const
    {
        AtSpiNode one;
        int count = 0;
        // The increment inside the condition is never zero, so it only counts the matches. Two
        // frames of the same name give a count of 2, and the result is the empty node rather than
        // an arbitrary one of them.
        for (const AtSpiNode& f : frames())
            if (f.name == name && ++count)
                one = f;
        return count == 1 ? one : AtSpiNode{};
    }
    // Every shown node under `top` (or every node), in the order of the tree.
    std::vector<AtSpiNode> shown(const AtSpiNode& top, bool hiddenToo = false) const
    {
        std::vector<AtSpiNode> list;
        std::function<void(const QString&, const QString&)> walk = [&](const QString& bus, const QString& path) {
            for (const auto& [cbus, cpath] : children(bus, path)) {
                const AtSpiNode n = node(cbus, cpath);
                // Skips the whole subtree, not just this node: anything below a hidden parent is
                // left out even if it reports itself as showing.
                if (!n.showing && !hiddenToo)
                    continue;
                list.push_back(n);
                walk(cbus, cpath);
            }
        };
        // An empty node, such as frame() gives for no match, yields an empty list without a call
        // to the bus. The top node itself is not part of the list.
        if (!top.path.isEmpty())
            walk(top.bus, top.path);
        return list;
    }
    // The index-th shown control of that name in the frame of that title; empty when none.
    AtSpiNode control(const QString& frameName, const QString& name, int index = 0) const
    {
        int seen = 0;
        // The counter advances only for nodes that pass the role and name tests before it. With
        // index 1 the first match compares 0 and moves the counter to 1, and the second match is
        // returned.
        for (const AtSpiNode& n : shown(frame(frameName)))
            if (n.interactive() && n.name == name && seen++ == index)
                return n;
        return {};
    }
    // Runs the control's "Press" action (a check box's "Toggle"); false when it has neither.
    bool press(const AtSpiNode& control) const
    {
        if (control.path.isEmpty())
            return false;
        const QDBusMessage actions =
            m_bus.call(QDBusMessage::createMethodCall(control.bus, control.path, "org.a11y.atspi.Action", "GetActions"),
                       QDBus::Block, 10000);
        if (actions.arguments().isEmpty())
            return false;
        QStringList names;
        // The reply is an array of structures of three strings. All three must be read to reach
        // the end of each structure, though only the name is kept.
        const QDBusArgument list = actions.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name, description, keys;
            list.beginStructure();
            list >> name >> description >> keys;
            list.endStructure();
            names << name;
        }
        list.endArray();
        // DoAction takes the position in the list just read, so the names must keep their order:
        // for "SetFocus", "Press" the index is 1.
        const qsizetype index = names.contains("Press") ? names.indexOf("Press") : names.indexOf("Toggle");
        if (index < 0)
            return false;
        QDBusMessage call =
            QDBusMessage::createMethodCall(control.bus, control.path, "org.a11y.atspi.Action", "DoAction");
        call << int(index);
        const QDBusReply<bool> done = m_bus.call(call, QDBus::Block, 10000);
        // True needs both a valid reply and the program's own report that the action was done.
        return done.isValid() && done.value();
    }

    // A slider's value.
    double value(const AtSpiNode& control) const
    {
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(control.bus, control.path, "org.freedesktop.DBus.Properties", "Get")
                << QString("org.a11y.atspi.Value") << QString("CurrentValue"),
            QDBus::Block, 10000);
        // The property arrives wrapped in a D-Bus variant, which is unpacked before the
        // conversion. A reply without arguments gives -1.
        return reply.arguments().isEmpty() ? -1 : reply.arguments().first().value<QDBusVariant>().variant().toDouble();
    }

private:
    // Each child carries its own bus name because it can differ from the parent's: the registry's
    // children live on the connections of their applications.
    std::vector<std::pair<QString, QString>> children(const QString& bus, const QString& path) const
    {
        std::vector<std::pair<QString, QString>> list;
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(bus, path, "org.a11y.atspi.Accessible", "GetChildren"), QDBus::Block, 10000);
        // An error or timeout looks like a node without children, so a walk goes on with the next
        // sibling.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return list;
        const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QString childBus;
            QDBusObjectPath childPath;
            array.beginStructure();
            array >> childBus >> childPath;
            array.endStructure();
            list.emplace_back(childBus, childPath.path());
        }
        array.endArray();
        return list;
    }
    // Makes four blocking calls per node, which adds up on large trees. A reply without arguments
    // leaves the field's default; with no state, showing stays false and the node counts as
    // hidden.
    AtSpiNode node(const QString& bus, const QString& path) const
    {
        AtSpiNode n{bus, path};
        const auto call = [&](const char* interface, const char* method, const QVariantList& args = {}) {
            QDBusMessage message = QDBusMessage::createMethodCall(bus, path, interface, method);
            message.setArguments(args);
            return m_bus.call(message, QDBus::Block, 10000);
        };
        const QDBusMessage name = call("org.freedesktop.DBus.Properties", "Get", {"org.a11y.atspi.Accessible", "Name"});
        if (!name.arguments().isEmpty())
            n.name = name.arguments().first().value<QDBusVariant>().variant().toString();
        const QDBusMessage role = call("org.a11y.atspi.Accessible", "GetRoleName");
        if (!role.arguments().isEmpty())
            n.role = role.arguments().first().toString();
        const QDBusMessage state = call("org.a11y.atspi.Accessible", "GetState");
        if (!state.arguments().isEmpty()) {
            QList<uint> bits;
            state.arguments().first().value<QDBusArgument>() >> bits;
            // States come as a bit set in 32-bit words: bit 25 is in word 0, while bit 40 would be
            // bit 8 of word 1. A word missing from the reply reads as false.
            const auto has = [&bits](int bit) { return bits.size() > bit / 32 && (bits[bit / 32] >> (bit % 32)) & 1; };
            n.checked = has(4);   // ATSPI_STATE_CHECKED
            n.enabled = has(8);   // ATSPI_STATE_ENABLED
            n.showing = has(25);  // ATSPI_STATE_SHOWING
        }
        // The argument must be unsigned, since D-Bus matches the method by its exact signature.
        const QDBusMessage extents = call("org.a11y.atspi.Component", "GetExtents", {0u});  // screen coordinates
        if (!extents.arguments().isEmpty()) {
            int x = 0, y = 0, w = 0, h = 0;
            const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
            box.beginStructure();
            box >> x >> y >> w >> h;
            box.endStructure();
            n.extents = QRect(x, y, w, h);
        }
        return n;
    }

    // QDBusConnection has no default constructor; a name that was never opened gives a
    // disconnected one.
    QDBusConnection m_bus{"atspi-none"};
};

}  // namespace support
