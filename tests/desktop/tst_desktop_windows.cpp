// Every window a user can reach, opened on a real X server under a window manager through the
// control a user would use, and checked as the user meets it: on the screen, large enough, wholly
// drawn, its controls inside it, closing as it should.
#include <QDir>
#include <QImage>
#include <set>

#include "at_spi.h"
#include "desktop_pendra.h"
#include "session_bus.h"

using support::AtSpi;
using support::AtSpiNode;
using support::Json;
using support::Pendra;
using support::SessionBus;
using support::XDesktop;
using support::hexId;
using support::settled;

namespace {

const QString MAIN = "Pendra 2.5.1";  // the main window's title: the program and its version
const QString FINISH = "Dokončit požadavek";
const QString SEND = "Odeslat čas";
const QString ADD = "Přidat požadavek";
const QString SETTINGS = "Nastavení";
const QString MENU = "Pendra — nabídka";
const QString CLOSE = "Zavřít";
const QString DAYS = "Rozložení do dní";

QString day(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate);
}

// Two active requests and one paused, with the whole tracker paused: the snooze and pause cards
// show in the main window, and the red frame round the screen.
Json pausedWithThreeRequests()
{
    return {{"requests", Json::array({support::savedRequest("T1001", "Projekt Alfa", 3600, day(0).toStdString()),
                                      support::savedRequest("T1002", "Projekt Beta", 1800, day(0).toStdString()),
                                      support::savedRequest("T1003", "Projekt Gama", 900, day(1).toStdString(), "paused")})},
            {"paused", true}};
}

// Waits for a condition. When it does not come in time, the test fails, and from then on every
// step of the bench does nothing, so that the test function ends at once.
bool eventually(const std::function<bool()>& condition, const QString& what, int ms = 10000)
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
bool expect(bool fact, const QString& message)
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
    QString shots;   // where to keep the pictures of the windows, if anywhere
    QString row;

    Bench(const QString& scaleText, bool compositor)
        : scale(scaleText.toDouble()), shots(qEnvironmentVariable("PENDRA_DESKTOP_SHOTS")),
          row(QStringLiteral("scale%1%2").arg(scaleText, compositor ? "-composited" : ""))
    {
        if (compositor)
            desktop.startCompositor();
        desktop.start("trayer", {"--edge", "bottom"});
        eventually([this] { return !(trayer = desktop.window("panel")).isEmpty(); }, "the tray");
        pendra = std::make_unique<Pendra>(desktop, pausedWithThreeRequests(), scaleText);
        pendra->accessibleOn(bus.address());
        pendra->start();
        atspi = std::make_unique<AtSpi>(bus.address());
        expect(atspi->connected(), "no accessibility bus");
        eventually([this] { return !atspi->frame("hotspot").path.isEmpty(); }, "Pendra on the accessibility bus", 20000);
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
        eventually([&] {
            const QStringList found = windows(title);
            id = found.size() == 1 ? found[0] : QString();
            return !id.isEmpty();
        }, "the window " + title);
        return id;
    }
    // The shown control of that name, once there is one.
    AtSpiNode control(const QString& frame, const QString& name, int index = 0) const
    {
        AtSpiNode found;
        eventually([&] { return !(found = atspi->control(frame, name, index)).path.isEmpty(); }, frame + ": the control " + name);
        return found;
    }
    bool hasNo(const QString& frame, const QString& name) const
    {
        return eventually([&] { return atspi->control(frame, name).path.isEmpty(); }, frame + ": no more " + name);
    }
    // Presses the control as accessibility tools do.
    void press(const QString& frame, const QString& name, int index = 0) const
    {
        const AtSpiNode found = control(frame, name, index);
        if (!found.path.isEmpty())
            expect(atspi->press(found), frame + ": " + name + " cannot be pressed");
    }
    // The pointer rests on the hotspot: the panel drops down.
    void openPanel() const
    {
        desktop.tool("xdotool", {"mousemove", "960", "700"});
        eventually([this] { return atspi->frame("panel").path.isEmpty(); }, "the panel hidden");
        const QRect hotspot = desktop.geometry(xWindow("hotspot"));
        desktop.tool("xdotool", {"mousemove", QString::number(hotspot.center().x()), QString::number(hotspot.y() + 1)});
        eventually([this] { return !atspi->frame("panel").path.isEmpty(); }, "the panel");
    }
    // Opens a window through the panel's control of that name.
    void fromPanel(const QString& name, const QString& title) const
    {
        openPanel();
        press("panel", name);
        xWindow(title);
        desktop.tool("xdotool", {"mousemove", "1900", "540"});  // and the pointer goes elsewhere
    }

    // The window as its user meets it: inside the work area, at least as large as its content
    // needs, every control inside it (a control may run past the bottom edge only, where content
    // scrolls), and painted: its inner corners are the card's, and it shows more than one colour.
    void check(const QString& title, const QSize& minimum, const QString& picture) const
    {
        const QString id = xWindow(title);
        if (id.isEmpty())
            return;
        const QRect window = settled(desktop, id);
        const QString where = QStringLiteral("%1 (%2) at %3,%4 %5×%6").arg(title, picture).arg(window.x()).arg(window.y())
                                  .arg(window.width()).arg(window.height());
        expect(desktop.workArea().contains(window), where + " is not inside the work area");
        expect(window.width() >= px(minimum.width()) && window.height() >= px(minimum.height()),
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
            expect(r.left() >= inside.left() && r.top() >= inside.top() && r.right() <= inside.right() && r.top() <= inside.bottom(),
                   QStringLiteral("%1: the control \"%2\" (%3) at %4,%5 %6×%7 is outside the window at %8,%9 %10×%11")
                       .arg(where, n.name, n.role).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                       .arg(frame.extents.x()).arg(frame.extents.y()).arg(frame.extents.width()).arg(frame.extents.height()));
        }
        expect(controls > 0, where + " lists no controls");

        const QImage shot = desktop.grab(window);
        if (!shots.isEmpty() && QDir().mkpath(shots))
            shot.save(QStringLiteral("%1/%2-%3.png").arg(shots, row, picture));
        const int inset = px(16);
        for (const QPoint corner : {QPoint(inset, inset), QPoint(shot.width() - inset, inset),
                                    QPoint(inset, shot.height() - inset), QPoint(shot.width() - inset, shot.height() - inset)})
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
    void closesAsItShould(const QString& title, const std::function<void()>& open, const QString& cross = CLOSE) const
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

}  // namespace

class DesktopWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowThroughItsControl_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("compositor");
        QTest::newRow("scale 1") << "1" << false;
        QTest::newRow("scale 1, compositor") << "1" << true;
        QTest::newRow("scale 2") << "2" << false;
        QTest::newRow("scale 2, compositor") << "2" << true;
    }
    void everyWindowThroughItsControl()
    {
        QFETCH(QString, scale);
        QFETCH(bool, compositor);
        Bench b(scale, compositor);

        b.openPanel();
        b.check("panel", {560, 100}, "panel");

        // The dialogs of the panel: "Hotovo", "Odeslat čas", "+".
        const auto openFinish = [&b] { b.fromPanel("Hotovo", FINISH); };
        openFinish();
        b.check(FINISH, {440, 260}, "finish");
        b.closesAsItShould(FINISH, openFinish);

        const auto openSend = [&b] { b.fromPanel("Odeslat čas", SEND); };
        openSend();
        b.check(SEND, {700, 300}, "send");
        b.closesAsItShould(SEND, openSend);

        const auto openAdd = [&b] { b.fromPanel("Přidat požadavek", ADD); };
        openAdd();
        b.check(ADD, {720, 480}, "add");
        b.closesAsItShould(ADD, openAdd);

        // The calendar in the finish window: its "✕" brings the dialog back; Escape closes the window.
        openFinish();
        b.press(FINISH, DAYS);
        b.control(FINISH, "Rovnoměrně");
        b.check(FINISH, {440, 400}, "finish-calendar");
        b.press(FINISH, CLOSE);
        b.control(FINISH, "Odeslat & Archivovat");
        b.keyTo(FINISH, "Escape");
        b.gone(FINISH);
        // And in the send window, from a row's day button.
        openSend();
        b.press(SEND, DAYS, 1);
        b.control(SEND, "Rovnoměrně");
        b.check(SEND, {440, 400}, "send-calendar");
        b.keyTo(SEND, "Escape");
        b.gone(SEND);

        // The main window from the panel's "⤢", with what opens inside it; "✕" hides it.
        const auto openMain = [&b] { b.fromPanel("Rozbalit aplikaci", MAIN); };
        openMain();
        b.check(MAIN, {560, 420}, "main");
        const auto inMain = [&b](const QString& control, int index, const QString& shows, const QString& picture) {
            b.press(MAIN, control, index);
            b.control(MAIN, shows);
            b.check(MAIN, {560, 420}, picture);
        };
        const auto escapeInMain = [&b](const QString& shown) {
            b.keyTo(MAIN, "Escape");
            b.hasNo(MAIN, shown);
        };
        inMain("Dny rozložení času (kalendář)", 0, "Rovnoměrně", "main-calendar");
        escapeInMain("Rovnoměrně");
        inMain("Upravit celkový čas", 0, "Potvrdit", "main-total");
        b.press(MAIN, "Zrušit");
        b.hasNo(MAIN, "Potvrdit");
        inMain("Rozdělení po dnech — upravit nebo smazat", 0, "Smazat tento den", "main-days");
        escapeInMain("Smazat tento den");
        inMain("Odeslat čas", 0, "Odeslat & Archivovat", "main-send");
        escapeInMain("Odeslat & Archivovat");
        inMain("Hotovo", 0, "Odeslat na požadavek", "main-finish");
        escapeInMain("Odeslat na požadavek");
        // A right click on a row: its menu, then the confirmation of the removal.
        const AtSpiNode edit = b.control(MAIN, "Upravit celkový čas");
        const QRect main = b.desktop.geometry(b.xWindow(MAIN));
        b.desktop.click({main.x() + b.px(80), int(std::lround(edit.extents.center().y() * b.scale))}, 3);
        b.press(MAIN, "Odstranit z Pendry");
        b.control(MAIN, "Odstranit");
        b.check(MAIN, {560, 420}, "main-remove");
        escapeInMain("Odstranit");
        // The settings from the main window's menu.
        const auto openSettings = [&b] {
            b.press(MAIN, "Více");
            b.press(MAIN, SETTINGS);
            b.xWindow(SETTINGS);
        };
        openSettings();
        b.check(SETTINGS, {440, 300}, "settings");
        b.closesAsItShould(SETTINGS, openSettings);
        b.press(MAIN, "Skrýt do lišty (aplikace běží dál)");
        b.gone(MAIN);

        // The tray's menu, wholly on the screen the first time too; its items open the windows.
        const auto fromTray = [&b](const QString& item, const QString& title) {
            const QString tree = b.desktop.tool("xwininfo", {"-tree", "-id", b.trayer});
            QString icon;
            for (const QString& line : tree.split('\n'))
                if (line.contains("(\"pendra\" \"Pendra\")"))
                    icon = line.trimmed().section(' ', 0, 0);
            if (!expect(!icon.isEmpty(), "no icon in the tray"))
                return;
            b.desktop.tool("xdotool", {"mousemove", "--window", icon, "4", "4", "click", "1"});
            const QString shown = b.xWindow(MENU);
            if (shown.isEmpty())
                return;
            // Its first place: a menu that moves after it was shown was placed from a stale size.
            const QRect menu = b.desktop.geometry(shown);
            expect(QRect(0, 0, 1920, 1080).contains(menu) && menu.width() >= b.px(200) && menu.height() >= b.px(150),
                   QStringLiteral("the menu at %1,%2 %3×%4").arg(menu.x()).arg(menu.y()).arg(menu.width()).arg(menu.height()));
            b.press(MENU, item);
            b.gone(MENU);
            b.xWindow(title);
        };
        fromTray("Otevřít aplikaci", MAIN);
        b.check(MAIN, {560, 420}, "main-from-tray");
        fromTray(SETTINGS, SETTINGS);
        b.check(SETTINGS, {440, 300}, "settings-from-tray");
        b.keyTo(SETTINGS, "Escape");
        b.gone(SETTINGS);
    }
};

QTEST_GUILESS_MAIN(DesktopWindowsTest)
#include "tst_desktop_windows.moc"
