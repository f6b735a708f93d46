#include "tray.h"

#include <QCursor>
#include <QDBusConnection>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <algorithm>

#include "laid_out.h"
#include "x11_desktop.h"

namespace pendra::shell {
namespace {

constexpr int TRAY_WATCH_MS = 5000;

// The icon's hover text, "Pendra": a tray does not draw one for an embedded icon.
class TrayTipWindow : public QRasterWindow {
public:
    TrayTipWindow()
    {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setTitle(TEXT);
        const QSize text = QFontMetrics(QGuiApplication::font()).size(0, TEXT);
        resize(text + QSize(16, 8));
    }
    void showNear(QPoint pointer)
    {
        const QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
        // Below the pointer, or above it at the screen's bottom edge (where trays usually are).
        const int y = pointer.y() + 20 + height() <= area.bottom() ? pointer.y() + 20 : pointer.y() - 8 - height();
        setPosition(std::clamp(pointer.x() - width() / 2, area.left(), area.right() - width()), y);
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(0x15, 0x18, 0x1d));
        painter.setPen(QColor(255, 255, 255, 40));
        painter.drawRect(QRect(QPoint(), size()).adjusted(0, 0, -1, -1));
        painter.setPen(QColor(0xee, 0xf1, 0xf4));
        painter.drawText(QRect(QPoint(), size()), Qt::AlignCenter, TEXT);
    }

private:
    static inline const QString TEXT = QStringLiteral("Pendra");
};

// The icon in the tray: a window that Qt's X platform treats as a tray icon by its name (it maps it
// only once a tray has embedded it, and paints it over the tray's background).
class TrayIconWindow : public QRasterWindow {
public:
    explicit TrayIconWindow(std::function<void(QPoint)> pressed)
        : m_pressed(std::move(pressed))
    {
        setObjectName(QStringLiteral("QSystemTrayIconSysWindow"));
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setTitle(QStringLiteral("Pendra"));
        setMinimumSize(QSize(22, 22));
        resize(22, 22);
        m_tipDelay.setSingleShot(true);
        m_tipDelay.setInterval(TIP_DELAY_MS);
        QObject::connect(&m_tipDelay, &QTimer::timeout, [this] { m_tip.showNear(QCursor::pos()); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_icon.paint(&painter, QRect(QPoint(), size()));
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            m_tipDelay.start();
        else if (event->type() == QEvent::Leave)
            hideTip();
        return QRasterWindow::event(event);
    }
    // Either button opens the menu, as trays do for most programs.
    void mousePressEvent(QMouseEvent* event) override
    {
        hideTip();
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_pressed(event->globalPosition().toPoint());
    }

private:
    static constexpr int TIP_DELAY_MS = 600;

    void hideTip()
    {
        m_tipDelay.stop();
        m_tip.hide();
    }

    QIcon m_icon{QStringLiteral(":/pendra/tray.png")};
    std::function<void(QPoint)> m_pressed;
    TrayTipWindow m_tip;
    QTimer m_tipDelay;
};

}  // namespace

const std::vector<TrayMenu::Item>& TrayMenu::items()
{
    static const std::vector<Item> items = {
        {"open", "Otevřít aplikaci", &Actions::openMain},
        {"toggle_pause", "Pauza / Pokračovat", &Actions::togglePause},
        {"reset_positions", "Reset pozic oken", &Actions::resetPositions},
        {"reassert_topmost", "Vrátit lišty navrch (always-on-top)", &Actions::reassertTopmost},
        {"settings", "Nastavení", &Actions::openSettings},
        {"", ""},
        {"quit", "Konec", &Actions::quit},
    };
    return items;
}

QStandardItemModel* TrayMenu::itemModel(QObject* parent)
{
    enum Role { ItemIdRole = Qt::UserRole + 1, TextRole };
    auto* model = new QStandardItemModel(parent);
    model->setItemRoleNames({{ItemIdRole, "itemId"}, {TextRole, "text"}});
    for (const Item& item : items()) {
        auto* row = new QStandardItem;
        row->setData(item.id, ItemIdRole);
        row->setData(item.text, TextRole);
        model->appendRow(row);
    }
    return model;
}

TrayMenu::TrayMenu(Actions actions, QQmlEngine* engine, QUrl menuView, Icon icon, QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_engine(engine)
    , m_menuView(std::move(menuView))
    , m_themeIcon(std::move(icon))
{
    m_trayWatch.setInterval(TRAY_WATCH_MS);
    connect(&m_trayWatch, &QTimer::timeout, this, &TrayMenu::followTray);
}

TrayMenu::~TrayMenu() = default;

bool TrayMenu::show()
{
    std::vector<TrayMenuEntry> entries;
    for (const Item& item : items())
        entries.push_back({item.id, item.text});
    m_notifier = std::make_unique<StatusNotifier>(
        QDBusConnection::sessionBus(), std::move(entries), m_themeIcon.name, m_themeIcon.themePath,
        QIcon(QStringLiteral(":/pendra/tray.png")),
        StatusNotifier::Handlers{
            .activate = [this](QPoint at) { popup(at.isNull() ? QCursor::pos() : at); },
            .secondaryActivate = [this] { handle(QStringLiteral("open")); },
            .chosen = [this](const QString& id) { handle(id); },
        });
    const bool onTheBus = m_notifier->start();
    connect(m_notifier.get(), &StatusNotifier::hostingKnown, this, &TrayMenu::followTray);
    if (x11::running()) {
        followTray();
        m_trayWatch.start();
    }
    return m_tray != 0 || (onTheBus && m_notifier->watcherPresent());
}

void TrayMenu::setStatus(const TrayStatus& status)
{
    if (m_notifier)
        m_notifier->setStatus(status);
}

// A new tray (a first one, or one started again) gets a new icon: the docking happens when the
// icon's window is made. A host of the item on the session bus takes the place of the tray; while
// the bus's watcher is asked, the icon is left as it is.
void TrayMenu::followTray()
{
    if (m_notifier && m_notifier->asking())
        return;
    const bool hostedElsewhere = m_notifier && m_notifier->hosted();
    const unsigned tray = hostedElsewhere || !x11::running() ? 0 : x11::trayManager();
    if (tray == m_tray)
        return;
    m_tray = tray;
    m_icon.reset();
    if (!tray)
        return;
    m_icon = std::make_unique<TrayIconWindow>([this](QPoint at) { popup(at); });
    x11::requestTrayDock(tray, *m_icon);
    m_icon->show();
}

void TrayMenu::handle(const QString& id) const
{
    const auto& all = items();
    const auto item = std::find_if(all.begin(), all.end(), [&id](const Item& i) { return i.action && i.id == id; });
    if (item != all.end() && m_actions.*item->action)
        (m_actions.*item->action)();
}

void TrayMenu::popup(const QPoint& at)
{
    if (!m_menu) {
        if (!m_engine)
            return;
        QQmlComponent component(m_engine, m_menuView);
        m_menu.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_menu) {
            qWarning("the tray's menu cannot be built: %s", qPrintable(component.errorString()));
            return;
        }
        m_menu->setProperty("items", QVariant::fromValue(itemModel(m_menu.get())));
        connect(m_menu.get(), SIGNAL(chosen(QString)), this, SLOT(choose(QString)));
        m_menu->installEventFilter(this);
    }
    QQuickWindow* menu = m_menu.get();
    menu->setProperty("current", -1);
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // The menu's size follows its items, which are laid out only when polished: before its first
    // showing, that has not happened yet.
    pixels::layOut(menu->contentItem());
    const QSize size = menu->size();
    // Below and right of the pointer where there is room; above or left of it where there is not.
    const int x = at.x() + size.width() <= area.right() + 1 ? at.x() : std::max(area.left(), at.x() - size.width());
    const int y = at.y() + size.height() <= area.bottom() + 1 ? at.y() : std::max(area.top(), at.y() - size.height());
    menu->setPosition(x, y);
    m_focusedBefore = x11::activeWindow();
    menu->show();
    menu->requestActivate();
    // Every press and key comes to the menu while it is open, so a press elsewhere closes it.
    menu->setMouseGrabEnabled(true);
    menu->setKeyboardGrabEnabled(true);
}

void TrayMenu::choose(const QString& id)
{
    closeMenu();
    handle(id);
}

void TrayMenu::closeMenu()
{
    if (!m_menu || !m_menu->isVisible())
        return;
    m_menu->setMouseGrabEnabled(false);
    m_menu->setKeyboardGrabEnabled(false);
    m_menu->hide();
    // The keyboard goes back where it was, not to the desktop's root; a window that the chosen
    // item opens takes it after.
    x11::activate(m_focusedBefore);
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu.get() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!QRect(QPoint(), m_menu->size()).contains(at)) {
            closeMenu();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pendra::shell
