#pragma once
// The tray icon and its menu.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace pendra::shell {

struct TrayItem {
    QString id;
    QString text;
};

// The menu from top to bottom; an empty id is the separator.
const std::vector<TrayItem>& trayItems();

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

    explicit TrayMenu(Actions actions, QObject* parent = nullptr);
    ~TrayMenu() override;

    // Builds and shows the icon; false when the desktop has no tray yet (the icon appears in one
    // that starts later).
    bool show();
    // The menu handler: an id not in the menu is ignored.
    void handle(const QString& id) const;
    QMenu* menu();

private:
    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

}  // namespace pendra::shell
