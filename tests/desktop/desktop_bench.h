#pragma once
// A desktop with Pendra on it, driven as its user and the accessibility tools drive it: the X
// server with a window manager and a tray, a private session bus carrying the program's controls,
// and the steps of a test, each waiting for what it needs.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <memory>
#include <set>

#include "at_spi.h"
#include "desktop_pendra.h"
#include "session_bus.h"

namespace support {

inline const QString TRAY_MENU = "Pendra — nabídka";

// Waits for a condition. When it does not come in time, the test fails, and from then on every
// step of the bench does nothing, so that the test function ends at once.
inline bool eventually(const std::function<bool()>& condition, const QString& what, int ms = 10000)
{
    if (QTest::currentTestFailed())
        return false;
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            QTest::qFail(qPrintable("in time: " + what), __FILE__, __LINE__);
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

// Fails the test with that message unless the fact holds; the fact as the result.
inline bool expect(bool fact, const QString& message)
{
    if (!fact && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return fact && !QTest::currentTestFailed();
}

// One desktop with Pendra on it, as a user and the accessibility tools see it.
struct Bench {
    double scale;
    XDesktop desktop;
    SessionBus bus;
    QString trayer;  // the tray's window
    std::unique_ptr<Pendra> pendra;
    std::unique_ptr<AtSpi> atspi;
    QString shots;  // where to keep the pictures of the windows, if anywhere
    QString row;

    // `prepare` sets the program up before it starts (its servers, for instance).
    Bench(const QString& scaleText, bool compositor, const Json& state, const std::function<void(Bench&)>& prepare = {},
          QSize screen = {1920, 1080})
        : scale(scaleText.toDouble())
        , desktop(true, screen)
        , shots(qEnvironmentVariable("PENDRA_DESKTOP_SHOTS"))
        , row(QStringLiteral("%1x%2-scale%3%4")
                  .arg(screen.width())
                  .arg(screen.height())
                  .arg(scaleText, compositor ? "-composited" : ""))
    {
        if (compositor)
            desktop.startCompositor();
        // A panel as desktops have it: its band is not part of the work area, so windows that fill
        // the work area leave it reachable.
        desktop.start("trayer", {"--edge", "bottom", "--SetDockType", "true", "--SetPartialStrut", "true"});
        eventually([this] { return !(trayer = desktop.window("panel")).isEmpty(); }, "the tray");
        pendra = std::make_unique<Pendra>(desktop, state, scaleText);
        pendra->accessibleOn(bus.address());
        if (prepare)
            prepare(*this);
        pendra->start();
        atspi = std::make_unique<AtSpi>(bus.address());
        expect(atspi->connected(), "no accessibility bus");
        eventually([this] { return !atspi->frame("hotspot").path.isEmpty(); }, "Pendra on the accessibility bus",
                   20000);
    }

    int px(double logical) const { return int(std::lround(logical * scale)); }

    // Pendra's shown X windows of that title (the tray, too, calls its window "panel").
    QStringList windows(const QString& title) const
    {
        QStringList found = desktop.windows(title);
        found.removeAll(trayer);
        return found;
    }
    // The shown X window of that title, once there is exactly one.
    QString xWindow(const QString& title) const
    {
        QString id;
        eventually(
            [&] {
                const QStringList found = windows(title);
                id = found.size() == 1 ? found[0] : QString();
                return !id.isEmpty();
            },
            "the window " + title);
        return id;
    }
    // The shown control of that name, once there is one.
    AtSpiNode control(const QString& frame, const QString& name, int index = 0) const
    {
        AtSpiNode found;
        eventually([&] { return !(found = atspi->control(frame, name, index)).path.isEmpty(); },
                   frame + ": the control " + name);
        return found;
    }
    // The last shown control whose name starts so, once there is one.
    AtSpiNode lastStartingWith(const QString& frame, const QString& start) const
    {
        AtSpiNode found;
        eventually(
            [&] {
                found = {};
                for (const AtSpiNode& n : atspi->shown(atspi->frame(frame)))
                    if (n.interactive() && n.name.startsWith(start))
                        found = n;
                return !found.path.isEmpty();
            },
            frame + ": a control " + start + "…");
        return found;
    }
    // Where a control is on the screen (the program reports logical pixels).
    QPoint centreOf(const AtSpiNode& n) const { return {px(n.extents.center().x()), px(n.extents.center().y())}; }
    // The pointer clicks the control.
    void click(const AtSpiNode& n) const
    {
        if (!n.path.isEmpty())
            desktop.click(centreOf(n));
    }
    bool hasNo(const QString& frame, const QString& name) const
    {
        return eventually([&] { return atspi->control(frame, name).path.isEmpty(); }, frame + ": no more " + name);
    }
    // The control, scrolled into view as a user would (its middle inside its window), with the
    // wheel over the window's left padding, where it lies beyond what the window shows (a small
    // screen). A control that is on its way (a menu opening) is given two seconds first.
    AtSpiNode reach(const QString& frame, const QString& name, int index = 0) const
    {
        AtSpiNode found;
        const QString id = xWindow(frame);
        QElapsedTimer waited;
        waited.start();
        eventually(
            [&] {
                found = atspi->control(frame, name, index);
                const QRect window = desktop.geometry(id);
                const QPoint middle = centreOf(found);
                if (!found.path.isEmpty() && window.contains(middle))
                    return true;
                if (waited.elapsed() < 2000)
                    return false;
                const bool above = !found.path.isEmpty() && middle.y() < window.y();
                desktop.tool("xdotool",
                             {"mousemove", QString::number(window.x() + px(8)),
                              QString::number(window.y() + window.height() * 6 / 10), "click", above ? "4" : "5"});
                return false;
            },
            frame + ": the control " + name + ", scrolled to");
        return found;
    }
    // Presses the control as accessibility tools do, once the user has scrolled to it.
    void press(const QString& frame, const QString& name, int index = 0) const
    {
        const AtSpiNode found = reach(frame, name, index);
        if (!found.path.isEmpty())
            expect(atspi->press(found), frame + ": " + name + " cannot be pressed");
    }
    // The pointer rests on the hotspot: the panel drops down.
    void openPanel() const
    {
        desktop.tool("xdotool", {"mousemove", "960", "700"});
        eventually([this] { return atspi->frame("panel").path.isEmpty(); }, "the panel hidden");
        // A user whose hover brought nothing moves away and comes back: the hotspot may have been
        // placed again under the pointer (a compositor starting makes the overlays placed anew).
        const auto hover = [this] {
            const QRect hotspot = desktop.geometry(xWindow("hotspot"));
            desktop.tool("xdotool", {"mousemove", "960", "700"});
            desktop.tool("xdotool",
                         {"mousemove", QString::number(hotspot.center().x()), QString::number(hotspot.y() + 1)});
        };
        QDeadlineTimer again(0);
        eventually(
            [&] {
                if (again.hasExpired()) {
                    hover();
                    again.setRemainingTime(5000);
                }
                return !atspi->frame("panel").path.isEmpty();
            },
            "the panel", 30000);
    }
    // Opens a window through the panel's control of that name.
    void fromPanel(const QString& name, const QString& title) const
    {
        openPanel();
        press("panel", name);
        xWindow(title);
        desktop.tool("xdotool", {"mousemove", "1900", "540"});  // and the pointer goes elsewhere
    }

    // The tray's icon clicked: its menu, wholly on the screen the first time too; then the item
    // pressed, and the menu gone.
    void fromTrayMenu(const QString& item) const
    {
        const QString tree = desktop.tool("xwininfo", {"-tree", "-id", trayer});
        QString icon;
        for (const QString& line : tree.split('\n'))
            if (line.contains("(\"pendra\" \"Pendra\")"))
                icon = line.trimmed().section(' ', 0, 0);
        if (!expect(!icon.isEmpty(), "no icon in the tray"))
            return;
        desktop.tool("xdotool", {"mousemove", "--window", icon, "4", "4", "click", "1"});
        const QString shown = xWindow(TRAY_MENU);
        if (shown.isEmpty())
            return;
        // Its first place: a menu that moves after it was shown was placed from a stale size.
        const QRect menu = desktop.geometry(shown);
        expect(
            desktop.screen().contains(menu) && menu.width() >= px(200) && menu.height() >= px(150),
            QStringLiteral("the menu at %1,%2 %3×%4").arg(menu.x()).arg(menu.y()).arg(menu.width()).arg(menu.height()));
        press(TRAY_MENU, item);
        gone(TRAY_MENU);
    }

    // The window as its user meets it: inside the work area, at least as large as its content
    // needs, every control inside it (a control may run past the top or bottom edge only, where
    // content scrolls, but some of it lies in the window), and painted: its inner corners are the
    // card's, and it shows more than one colour.
    void check(const QString& title, const QSize& minimum, const QString& picture) const
    {
        const QString id = xWindow(title);
        if (id.isEmpty())
            return;
        const QRect window = settled(desktop, id);
        const QString where = QStringLiteral("%1 (%2) at %3,%4 %5×%6")
                                  .arg(title, picture)
                                  .arg(window.x())
                                  .arg(window.y())
                                  .arg(window.width())
                                  .arg(window.height());
        expect(desktop.workArea().contains(window), where + " is not inside the work area");
        // A screen smaller than the content: the work area wins (a dialog takes up to 92 % of its
        // height and 96 % of its width), the content scrolls.
        const QSize least = QSize(px(minimum.width()), px(minimum.height())).boundedTo(desktop.workArea().size() * 0.9);
        expect(window.width() >= least.width() && window.height() >= least.height(),
               where + " is smaller than its content");

        AtSpiNode frame;
        eventually([&] { return !(frame = atspi->frame(title)).path.isEmpty(); }, title + " on the accessibility bus");
        const QRect inside = frame.extents.adjusted(-1, -1, 1, 1);
        int controls = 0;
        for (const AtSpiNode& n : atspi->shown(frame)) {
            if (!n.interactive())
                continue;
            ++controls;
            const QRect r = n.extents;
            expect(r.left() >= inside.left() && r.bottom() >= inside.top() && r.right() <= inside.right() &&
                       r.top() <= inside.bottom(),
                   QStringLiteral("%1: the control \"%2\" (%3) at %4,%5 %6×%7 is outside the window at %8,%9 %10×%11")
                       .arg(where, n.name, n.role)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(frame.extents.x())
                       .arg(frame.extents.y())
                       .arg(frame.extents.width())
                       .arg(frame.extents.height()));
        }
        expect(controls > 0, where + " lists no controls");

        const QImage shot = desktop.grab(window);
        if (!shots.isEmpty() && QDir().mkpath(shots))
            shot.save(QStringLiteral("%1/%2-%3.png").arg(shots, row, picture));
        const int inset = px(16);
        for (const QPoint corner :
             {QPoint(inset, inset), QPoint(shot.width() - inset, inset), QPoint(inset, shot.height() - inset),
              QPoint(shot.width() - inset, shot.height() - inset)})
            expect(shot.valid(corner) && shot.pixel(corner) != qRgb(0, 0, 0), where + " is not drawn at its corners");
        std::set<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        expect(colours.size() > 8, where + " is one colour");
    }

    // Waits for the window to have the keyboard, then presses a key.
    void keyTo(const QString& title, const QString& key) const
    {
        const QString id = xWindow(title);
        if (eventually([&] { return desktop.activeWindow() == hexId(id); }, title + " active"))
            desktop.tool("xdotool", {"key", key});
    }
    void gone(const QString& title) const
    {
        eventually([&] { return windows(title).isEmpty(); }, title + " closed");
    }
    // A click where nothing reacts: the left padding, at 60 % of the window's height.
    void clickOnNothing(const QString& title) const
    {
        const QString id = xWindow(title);
        if (id.isEmpty())
            return;
        const QRect window = desktop.geometry(id);
        desktop.click({window.x() + px(8), window.y() + window.height() * 6 / 10});
    }
    // Escape closes it right after it opens, and after a click on it; "✕" closes it too.
    void closesAsItShould(const QString& title, const std::function<void()>& open,
                          const QString& cross = "Zavřít") const
    {
        keyTo(title, "Escape");
        gone(title);
        open();
        clickOnNothing(title);
        keyTo(title, "Escape");
        gone(title);
        open();
        press(title, cross);
        gone(title);
    }
};

}  // namespace support
