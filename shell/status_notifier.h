#pragma once
// The tray icon as a StatusNotifierItem: the icon that desktops host over the session bus (Plasma,
// GNOME's AppIndicator extension, waybar, the Xfce and LXQt panels), with its menu exported in the
// dbusmenu form those hosts read. The item follows the bus's watcher: it registers whenever one
// appears (a panel that starts, or starts again) and says whether a host shows it now.
//
// Debian has no library for either interface that builds against Qt 6 (Qt's own implementation is
// private and cannot set the item's status), so both are adaptors on Qt's D-Bus module here.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

namespace pendra::shell {

// What the icon says about the tracker: the status line for its tooltip, and whether it asks for
// attention (nothing is being logged).
struct TrayStatus {
    QString line;
    bool needsAttention = false;
    bool operator==(const TrayStatus&) const = default;
};

// An item of the menu; an empty id is the separator.
struct TrayMenuEntry {
    QString id;
    QString text;
};

class StatusNotifierItemAdaptor;
class DBusMenuAdaptor;

class StatusNotifier : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPoint)> activate;  // a left click, at a point of the screen (or none known)
        std::function<void()> secondaryActivate;
        std::function<void(const QString& id)> chosen;  // a menu item
    };

    // `iconName` in the icon theme, searched in `iconThemePath` too; `pixmaps` for hosts that do
    // not find it.
    StatusNotifier(QDBusConnection bus, std::vector<TrayMenuEntry> menu, QString iconName, QString iconThemePath,
                   QIcon pixmaps, Handlers handlers, QObject* parent = nullptr);
    ~StatusNotifier() override;

    // Puts the item on the bus and registers it with the watcher, now and whenever one comes.
    // False when there is no session bus.
    bool start();
    // Whether a watcher with a host has the item now.
    bool hosted() const { return m_hosted; }
    // Whether a watcher's answer is awaited: then whether the item is hosted is not known yet.
    bool asking() const { return m_asking > 0; }
    // Whether a watcher is on the bus (its answer whether it has a host may still be coming).
    bool watcherPresent() const;
    void setStatus(const TrayStatus& status);

    // The item's name on the bus, as the watcher lists it.
    QString serviceName() const { return m_serviceName; }

signals:
    // A watcher answered, or went: whether the item is hosted is known again.
    void hostingKnown();

private slots:
    void registerWithWatcher();

private:
    friend class StatusNotifierItemAdaptor;
    friend class DBusMenuAdaptor;

    // How often at most hosts are told that the tooltip's time has moved on.
    static constexpr int TOOLTIP_REFRESH_MS = 10'000;

    // A watcher's answer to a registration.
    void answered(bool hosted);
    void settle(bool hosted);

    QDBusConnection m_bus;
    std::vector<TrayMenuEntry> m_menu;
    QString m_iconName;
    QString m_iconThemePath;
    QIcon m_pixmaps;
    Handlers m_handlers;
    QString m_serviceName;
    TrayStatus m_status;
    QElapsedTimer m_toolTipSent;
    bool m_hosted = false;
    int m_asking = 0;
    QDBusServiceWatcher m_watcher;
    StatusNotifierItemAdaptor* m_item = nullptr;
    DBusMenuAdaptor* m_menuAdaptor = nullptr;
    QObject m_itemObject;
    QObject m_menuObject;
};

}  // namespace pendra::shell
