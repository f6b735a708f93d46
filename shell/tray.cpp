#include "tray.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pendra::shell {

const std::vector<TrayItem>& trayItems()
{
    static const std::vector<TrayItem> items = {
        {"open", "Otevřít aplikaci"},
        {"toggle_pause", "Pauza / Pokračovat"},
        {"reset_positions", "Reset pozic oken"},
        {"reassert_topmost", "Vrátit lišty navrch (always-on-top)"},
        {"settings", "Nastavení"},
        {"", ""},
        {"quit", "Konec"},
    };
    return items;
}

TrayMenu::TrayMenu(Actions actions, QObject* parent) : QObject(parent), m_actions(std::move(actions)) {}

TrayMenu::~TrayMenu() = default;

// Built with the icon: a menu is a widget, and most of what widgets cost comes with the first one.
QMenu* TrayMenu::menu()
{
    if (m_menu)
        return m_menu.get();
    m_menu = std::make_unique<QMenu>();
    for (const TrayItem& item : trayItems()) {
        if (item.id.isEmpty()) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(item.text);
        action->setObjectName(item.id);
        connect(action, &QAction::triggered, this, [this, id = item.id] { handle(id); });
    }
    return m_menu.get();
}

bool TrayMenu::show()
{
    // Built even without a tray on X11, where Qt puts the icon into a tray that starts later (the
    // usual race at login); elsewhere Qt cannot watch for one.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && QGuiApplication::platformName() != "xcb")
        return false;
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(":/pendra/tray.png"));
    m_icon->setToolTip("Pendra");
    m_icon->setContextMenu(menu());
    // The menu opens on a left click too.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    m_icon->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayMenu::handle(const QString& id) const
{
    const std::map<QString, const std::function<void()>*> handlers = {
        {"open", &m_actions.openMain},
        {"toggle_pause", &m_actions.togglePause},
        {"reset_positions", &m_actions.resetPositions},
        {"reassert_topmost", &m_actions.reassertTopmost},
        {"settings", &m_actions.openSettings},
        {"quit", &m_actions.quit},
    };
    const auto it = handlers.find(id);
    if (it != handlers.end() && *it->second)
        (*it->second)();
}

}  // namespace pendra::shell
