#pragma once
// The tray icon and its menu, without widgets. Where a host of StatusNotifierItems is on the
// session bus (most panels today), the icon is such an item and the host shows its menu. Otherwise,
// on X11, the icon is a small window that Qt's X platform docks into the desktop's tray (XEmbed).
// Never both: the item wins, and the docked icon comes back when its host goes. The tray is looked
// for every few seconds, so one that starts later, or again, gets the icon. The menu of the docked
// icon is a view of its own (a popup window) opened at the pointer.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "status_notifier.h"

class QQmlEngine;
class QStandardItemModel;
class QQuickWindow;
class QWindow;

namespace pendra::shell {

class TrayMenu : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openMain;
        std::function<void()> togglePause;
        std::function<void()> resetPositions;
        std::function<void()> reassertTopmost;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    struct Item {
        QString id;
        QString text;
        std::function<void()> Actions::*action = nullptr;  // none: the separator
    };
    // The menu from top to bottom; an empty id is the separator.
    static const std::vector<Item>& items();
    // The same as the menu's view takes it: a list model with the roles itemId and text.
    static QStandardItemModel* itemModel(QObject* parent);

    // The icon by its name in the icon theme, and where the installation keeps that theme's icons
    // (for hosts that look up names).
    struct Icon {
        QString name;
        QString themePath;
    };

    // `menuView` is the menu's window, built with `engine` when the menu first opens.
    explicit TrayMenu(Actions actions, QQmlEngine* engine = nullptr, QUrl menuView = {}, Icon icon = {},
                      QObject* parent = nullptr);
    ~TrayMenu() override;

    // Puts the icon into the desktop's tray and keeps it there; false when the desktop has no tray
    // yet (the icon appears in one that starts later).
    bool show();
    // What the icon tells of the tracker, where the tray shows it.
    void setStatus(const TrayStatus& status);
    // The item on the session bus, once shown.
    const StatusNotifier* notifier() const { return m_notifier.get(); }
    // The menu handler: an id not in the menu is ignored.
    void handle(const QString& id) const;
    // Opens the menu at a point of the screen, within the screen.
    void popup(const QPoint& at);
    // The menu's window once it was opened.
    QQuickWindow* menuWindow() const { return m_menu.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The menu's answer: an item's id, or an empty one when it was left (Escape).
    void choose(const QString& id);

private:
    void followTray();
    void closeMenu();

    Actions m_actions;
    QQmlEngine* m_engine;
    QUrl m_menuView;
    Icon m_themeIcon;
    std::unique_ptr<StatusNotifier> m_notifier;
    unsigned m_tray = 0;
    unsigned m_focusedBefore = 0;  // the window that had the keyboard before the menu opened
    std::unique_ptr<QWindow> m_icon;
    std::unique_ptr<QQuickWindow> m_menu;
    QTimer m_trayWatch;
};

}  // namespace pendra::shell
