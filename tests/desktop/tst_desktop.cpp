// The real program on a real X server under a window manager: what offscreen tests cannot see.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegion>
#include <QtMath>

#include "desktop_bench.h"
#include "desktop_entry.h"

using support::Bench;
using support::eventually;
using support::expect;
using support::hexId;
using support::Home;
using support::Json;
using support::Pendra;
using support::settled;
using support::XDesktop;

namespace {

const QString FINISH = "Dokončit požadavek";

// A state with `count` active requests whose texts are long.
Json stateWithActive(int count)
{
    Json requests = Json::array();
    for (int i = 0; i < count; ++i) {
        Json r = support::savedRequest("T" + std::to_string(1000 + i), "Projekt Alfa", 100.0 * i, "2026-12-15");
        r["desc"] = "Dlouhý popis požadavku číslo " + std::to_string(i) + " s textem navíc a ještě delší";
        requests.push_back(r);
    }
    return Json{{"requests", requests}};
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    // Under a window manager the strip takes the width of three requests and stays centred, at
    // every scale, in sizes that Qt's rounding does not make a pixel taller; the hotspot lies over
    // the time along the strip's edge.
    void stripAndHotspotFollowTheirContent_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("1") << "1";
        QTest::newRow("1.25") << "1.25";
        QTest::newRow("1.5") << "1.5";
        QTest::newRow("2") << "2";
    }
    void stripAndHotspotFollowTheirContent()
    {
        QFETCH(QString, scale);
        const double s = scale.toDouble();
        XDesktop desktop;
        QVERIFY(!desktop.display().isEmpty());
        Pendra pendra(desktop, stateWithActive(3), scale);
        pendra.start();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Pendra").isEmpty() && !desktop.window("hotspot").isEmpty(), 20000);
        const QRect strip = settled(desktop, desktop.window("Pendra"));
        const QRect hotspot = settled(desktop, desktop.window("hotspot"));

        QVERIFY2(strip.width() > qCeil(760 * s), qPrintable(QString::number(strip.width())));
        QVERIFY(strip.width() <= 1920);
        QVERIFY(qAbs(strip.x() - (1920 - strip.width()) / 2) <= 1);
        QCOMPARE(strip.y(), 0);
        // The strip's height in logical pixels is whole, so at any scale it is that height times the scale, rounded up.
        static int logicalHeight = 0;
        if (scale == "1")
            logicalHeight = strip.height();
        QVERIFY(logicalHeight > 0);
        QCOMPARE(strip.height(), qCeil(logicalHeight * s));

        QCOMPARE(hotspot.height(), std::max(3, qRound(3 * s)));
        QCOMPARE(hotspot.y(), 0);
        QVERIFY(hotspot.width() >= qRound(40 * s));
        QVERIFY(hotspot.left() > strip.left() && hotspot.right() < strip.left() + strip.width() / 3);
    }

    // With six requests the strip stays on its display: the texts end in ellipses, the time stays.
    void aFullStripStaysOnItsDisplay()
    {
        XDesktop desktop;
        Pendra pendra(desktop, stateWithActive(6));
        pendra.start();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Pendra").isEmpty(), 20000);
        const QRect strip = settled(desktop, desktop.window("Pendra"));
        QVERIFY2(strip.left() >= 0 && strip.left() + strip.width() <= 1920,
                 qPrintable(QStringLiteral("%1 wide at %2").arg(strip.width()).arg(strip.x())));
        QVERIFY2(strip.width() > 1800, qPrintable(QString::number(strip.width())));
    }

    // The hotspot in its full-width mode, and both overlays along the bottom edge: the strip's
    // bottom meets the display's, the hotspot is the strip's bottom band.
    void hotspotModesAndEdges_data()
    {
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("full width, top") << true << false;
        QTest::newRow("time only, bottom") << false << true;
        QTest::newRow("full width, bottom") << true << true;
    }
    void hotspotModesAndEdges()
    {
        QFETCH(bool, fullWidth);
        QFETCH(bool, bottom);
        XDesktop desktop;
        Json settings = {{"hotspotFullWidth", fullWidth}};
        if (bottom)
            settings["anchorByDisplay"] = {{"screen", "bottom"}};  // Xvfb's one display
        Pendra pendra(desktop, stateWithActive(1), "1", settings);
        pendra.start();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Pendra").isEmpty() && !desktop.window("hotspot").isEmpty(), 20000);
        const QRect strip = settled(desktop, desktop.window("Pendra"));
        const QRect hotspot = settled(desktop, desktop.window("hotspot"));
        QCOMPARE(strip.y() + strip.height(), bottom ? 1080 : strip.height());
        QCOMPARE(hotspot.height(), 3);
        QCOMPARE(hotspot.y(), bottom ? 1077 : 0);
        if (fullWidth) {
            QCOMPARE(hotspot.x(), strip.x());
            QCOMPARE(hotspot.width(), strip.width());
        } else {
            QVERIFY(hotspot.width() < strip.width() / 2);
        }
    }

    // The user's application keeps the focus when Pendra starts and when the pointer rests on the
    // hotspot; the overlays are not among the windows that task bars, pagers and Alt+Tab list.
    void theOverlaysStayOutOfTheWay()
    {
        XDesktop desktop;
        desktop.start("xmessage", {"-name", "work", "the user's application"});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("work").isEmpty(), 10000);
        const QString work = hexId(desktop.window("work"));
        QTRY_COMPARE_WITH_TIMEOUT(desktop.activeWindow(), work, 10000);

        Pendra pendra(desktop, stateWithActive(1));
        pendra.start();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("hotspot").isEmpty(), 20000);
        const QRect hotspot = settled(desktop, desktop.window("hotspot"));
        desktop.tool("xdotool", {"mousemove", QString::number(hotspot.center().x()), QString::number(hotspot.y() + 1)});
        // Resting on the hotspot drops the panel at the strip's edge, without the focus.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("panel").isEmpty(), 30000);
        const QRect panel = settled(desktop, desktop.window("panel"));
        QCOMPARE(panel.y(), 0);
        QVERIFY(panel.width() >= 560);
        QCOMPARE(desktop.activeWindow(), work);
        QCOMPARE(desktop.tool("xdotool", {"getwindowfocus"}).trimmed(), desktop.window("work"));

        const QString listed = desktop.clientList();
        QVERIFY(listed.contains(work));
        for (const char* title : {"Pendra", "hotspot", "panel"}) {
            const QString id = desktop.window(title);
            QVERIFY(!listed.contains(hexId(id)));
            QVERIFY(desktop.tool("xwininfo", {"-id", id}).contains("Override Redirect State: yes"));
        }
        // The pointer leaves the panel: it hides after its short delay.
        desktop.tool("xdotool", {"mousemove", "960", "700"});
        QTRY_VERIFY_WITH_TIMEOUT(desktop.window("panel").isEmpty(), 5000);
        QCOMPARE(desktop.activeWindow(), work);
        QVERIFY(pendra.home.log().contains("no compositing manager: the overlays are drawn opaque"));
    }

    // With nothing logged the red frame covers the work area, above everything, without the focus
    // and never taking the mouse: at the start, after a pause from the panel, after the last
    // request is finished and after the work area changed, each time after the overlays were put
    // back on top (which may make the toolkit create the frame's native window anew). A click goes
    // to the application beneath, and the frame's input region is empty.
    void theAlertFrameLetsTheMouseThrough_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("compositor") << true;
        QTest::newRow("no compositor") << false;
    }
    void theAlertFrameLetsTheMouseThrough()
    {
        QFETCH(bool, compositor);
        // Two applications of the user's, left and right, that tell the clicks they get.
        std::map<QString, QProcess*> apps;
        Bench b("1", compositor, Json{{"requests", Json::array()}}, [&apps](Bench& bench) {
            for (const auto& [name, at] :
                 {std::pair{"left", "500x400+150+300"}, std::pair{"right", "500x400+1250+300"}})
                apps[name] =
                    bench.desktop.start("xev", {"-name", name, "-geometry", at, "-event", "button"}, true, true);
        });
        const auto clickReaches = [&b](const QString& name, QProcess* app) {
            const QString id = b.desktop.window(name);
            if (!expect(!id.isEmpty(), "no window " + name))
                return;
            QByteArray told = app->readAll();
            const qsizetype before = told.count("ButtonPress");
            b.desktop.click(b.desktop.geometry(id).center());
            eventually(
                [&] {
                    told += app->readAll();
                    return told.count("ButtonPress") > before;
                },
                "a click on " + name);
        };
        // The frame is four windows, one along each edge of the work area: together its band.
        const QStringList edgeTitles = {"alert top", "alert right", "alert bottom", "alert left"};
        const auto letsTheMouseThrough = [&](const QString& when) {
            QStringList edges;
            for (const QString& title : edgeTitles)
                edges << b.xWindow(title);
            if (edges.contains(QString()))
                return;
            const auto band = [&] {
                QRegion region;
                for (const QString& edge : edges)
                    region += b.desktop.geometry(edge);
                return region;
            };
            eventually([&] { return band().boundingRect() == b.desktop.workArea(); },
                       when + ": the frame round the work area");
            // Only the band is the frame's: the middle of the screen is no window's of it.
            const QRegion shown = band();
            const QRect area = b.desktop.workArea();
            const QPoint centre = area.center();
            expect(shown.contains(area.topLeft()) && shown.contains(QPoint(area.right(), centre.y())) &&
                       shown.contains(QPoint(centre.x(), area.bottom())) &&
                       shown.contains(QPoint(area.left(), centre.y())) && !shown.contains(centre),
                   when + ": the frame's windows are more than its band");
            for (int i = 0; i < edges.size(); ++i) {
                const QString& edge = edges[i];
                expect(b.desktop.inputRectangles(edge) == 0, when + ": " + edgeTitles[i] + " takes the pointer");
                expect(b.desktop.tool("xwininfo", {"-id", edge}).contains("Override Redirect State: yes"),
                       when + ": " + edgeTitles[i] + " is managed");
                expect(!b.desktop.clientList().contains(hexId(edge)), when + ": " + edgeTitles[i] + " is listed");
            }
            for (const auto& [name, app] : apps)
                clickReaches(name, app);
            for (int i = 0; i < edges.size(); ++i)
                expect(b.desktop.activeWindow() != hexId(edges[i]), when + ": " + edgeTitles[i] + " has the focus");
        };
        const auto frameGone = [&] {
            for (const QString& title : edgeTitles)
                b.gone(title);
        };
        // The tray's "put back on top"; the keyboard goes back to the application that had it.
        const auto putBackOnTop = [&b] {
            const QString focused = b.desktop.activeWindow();
            b.fromTrayMenu("Vrátit lišty navrch (always-on-top)");
            eventually([&] { return b.desktop.activeWindow() == focused; }, "the keyboard back where it was");
        };

        letsTheMouseThrough("at the start");
        b.pendra->home.handOver("pendra://T1");
        frameGone();
        putBackOnTop();
        b.openPanel();
        b.press("panel", "Pauza");
        letsTheMouseThrough("after a pause from the panel");

        b.openPanel();
        b.press("panel", "Pokračovat");
        frameGone();
        putBackOnTop();
        b.openPanel();
        b.press("panel", "Hotovo");
        b.press(FINISH, "Odeslat & Archivovat");
        b.gone(FINISH);
        letsTheMouseThrough("after the last request was finished");

        // A panel with a strut along the top edge takes a band of the work area.
        putBackOnTop();
        b.desktop.start("xmessage", {"-name", "top panel", "-geometry", "1920x40+0+0", "strut"});
        eventually([&] { return !b.desktop.window("top panel").isEmpty(); }, "the top panel");
        b.desktop.tool("xprop", {"-name", "top panel", "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                                 "_NET_WM_STRUT_PARTIAL", "0,0,40,0,0,0,0,0,0,1919,0,0"});
        eventually([&] { return b.desktop.workArea().y() == 40; }, "the work area below the top panel");
        letsTheMouseThrough("after the work area changed");
    }

    // Started again from a menu or a terminal, Pendra shows the running instance's main window (in
    // the task bar, resizable down to 560 × 420, titled with the version), or the window an option
    // names; the window has the keyboard.
    void aSecondStartShowsItsWindow_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("action");  // of the desktop entry, as launchers and docks run it
        QTest::addColumn<QString>("title");
        QTest::newRow("no option") << QStringList() << ""
                                   << "Pendra [0-9.]+";
        QTest::newRow("--open") << QStringList{"--open"} << ""
                                << "Pendra [0-9.]+";
        QTest::newRow("--add") << QStringList{"--add"} << ""
                               << "Přidat požadavek";
        QTest::newRow("--send") << QStringList{"--send"} << ""
                                << "Odeslat čas";
        QTest::newRow("the entry's action add") << QStringList() << "add"
                                                << "Přidat požadavek";
        QTest::newRow("the entry's action send") << QStringList() << "send"
                                                 << "Odeslat čas";
    }
    void aSecondStartShowsItsWindow()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, action);
        QFETCH(QString, title);
        XDesktop desktop;
        Pendra pendra(desktop, stateWithActive(0));
        pendra.start();
        QVERIFY(desktop.window(title).isEmpty());
        QProcess second;
        if (action.isEmpty()) {
            pendra.home.start(second, options);
        } else {
            // GLib's launcher, which desktops and docks use for an entry's actions.
            const QString entry = pendra.home.dir.path() + "/cz.pendra.desktop.desktop";
            QFile file(entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pendra::shell::applicationEntryText("cz.pendra.desktop", pendra.home.program).toUtf8());
            file.close();
            second.setProcessEnvironment(pendra.home.env);
            second.start("/usr/bin/python3",
                         {"-c",
                          "import sys, gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio; "
                          "Gio.DesktopAppInfo.new_from_filename(sys.argv[1]).launch_action(sys.argv[2], None)",
                          entry, action});
        }
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window(title).isEmpty(), 10000);
        const QString window = desktop.window(title);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.clientList().contains(hexId(window)), 5000);
        if (title.startsWith("Pendra"))
            QVERIFY(desktop.tool("xprop", {"-id", window, "WM_NORMAL_HINTS"}).contains("minimum size: 560 by 420"));
        QTRY_COMPARE_WITH_TIMEOUT(desktop.activeWindow(), hexId(window), 5000);
    }

    // A tray that starts after Pendra (the usual race at login) still gets the icon.
    void aLateTrayGetsTheIcon()
    {
        XDesktop desktop;
        Pendra pendra(desktop, stateWithActive(0));
        pendra.start();
        // The tray is looked for after the strip's first frame, which can come after "started".
        QTRY_VERIFY_WITH_TIMEOUT(pendra.home.log().contains("the desktop has no system tray yet"), 30000);
        desktop.start("trayer", {"--edge", "bottom"});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("panel").isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            desktop.tool("xwininfo", {"-tree", "-id", desktop.window("panel")}).contains("(\"pendra\" \"Pendra\")"),
            10000);
    }

    // Where a panel hosts StatusNotifierItems, the icon is such an item: the host draws it, a click
    // opens its menu with the tray's items, and "Pauza / Pokračovat" there pauses. Never two icons:
    // the XEmbed tray beside it stays empty while the item is hosted, and gets the icon when the
    // bus's watcher goes; a host that starts again shows the item again.
    void theTrayOverTheSessionBus_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("compositor") << true;
        QTest::newRow("no compositor") << false;
    }
    void theTrayOverTheSessionBus()
    {
        QFETCH(bool, compositor);
        XDesktop desktop;
        support::SessionBus bus;
        const QString shots = qEnvironmentVariable("PENDRA_DESKTOP_SHOTS");
        const QString row = compositor ? "composited" : "plain";
        if (compositor)
            desktop.startCompositor();
        desktop.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("panel").isEmpty(), 30000);
        const QString xembedTray = desktop.window("panel");
        const auto xembedIcon = [&] {
            return desktop.tool("xwininfo", {"-tree", "-id", xembedTray}).contains("(\"pendra\" \"Pendra\")");
        };
        const auto startWatcher = [&] {
            return desktop.start("status-notifier-watcher", {}, false, false, bus.address());
        };
        const auto startHost = [&] {
            QProcess* host =
                desktop.start("gtk-sni-tray-standalone", {"--bottom", "--size", "32"}, true, false, bus.address());
            eventually([&] { return !desktop.window("gtk-sni-tray-standalone").isEmpty(); }, "the host's bar", 30000);
            return host;
        };
        QProcess* watcher = startWatcher();
        QProcess* host = startHost();
        const QRect bar(0, 1080 - 32, 1920, 32);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.geometry(desktop.window("gtk-sni-tray-standalone")).intersects(bar), 10000);
        const QImage emptyBar = desktop.grab(bar);

        Pendra pendra(desktop, stateWithActive(1));
        pendra.accessibleOn(bus.address());
        pendra.start();
        QDBusConnection test = QDBusConnection::connectToBus(bus.address(), "tray-test-" + row);
        const QString item = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(pendra.process.processId());
        const auto watcherLists = [&] {
            QDBusMessage get = QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                              "org.freedesktop.DBus.Properties", "Get");
            get << "org.kde.StatusNotifierWatcher"
                << "RegisteredStatusNotifierItems";
            const QDBusMessage answer = test.call(get, QDBus::Block, 2000);
            return !answer.arguments().isEmpty() &&
                   answer.arguments()[0].value<QDBusVariant>().variant().toStringList().contains(item);
        };
        QTRY_VERIFY_WITH_TIMEOUT(watcherLists(), 20000);

        // The host draws the icon: the bar is no longer empty where it is.
        QRect drawn;
        const auto iconDrawn = [&] {
            const QImage now = desktop.grab(bar);
            drawn = {};
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != emptyBar.pixel(x, y))
                        drawn |= QRect(x, y, 1, 1);
            return drawn.width() >= 12 && drawn.height() >= 12;
        };
        QTRY_VERIFY_WITH_TIMEOUT(iconDrawn(), 20000);
        QVERIFY(pendra.home.log().contains("the tray icon is hosted over the session bus"));
        QVERIFY2(!xembedIcon(), "two icons: one in each tray");
        if (!shots.isEmpty())
            desktop.grab(bar.adjusted(0, -200, 0, 0)).save(QStringLiteral("%1/sni-%2-icon.png").arg(shots, row));

        // Its menu, over the bus as the host reads it, in the tray's order with the separator.
        QDBusMessage getLayout =
            QDBusMessage::createMethodCall(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout");
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage layout = test.call(getLayout, QDBus::Block, 5000);
        QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
        QStringList labels;
        const QDBusArgument root = layout.arguments().value(1).value<QDBusArgument>();
        root.beginStructure();
        int rootId = -1;
        QVariantMap rootProperties;
        root >> rootId >> rootProperties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            const QDBusArgument entry = child.variant().value<QDBusArgument>();
            int id = 0;
            QVariantMap properties;
            entry.beginStructure();
            entry >> id >> properties;
            labels << (properties.value("type") == "separator" ? "—" : properties.value("label").toString());
        }
        QCOMPARE(labels, (QStringList{"Otevřít aplikaci", "Pauza / Pokračovat", "Reset pozic oken",
                                      "Vrátit lišty navrch (always-on-top)", "Nastavení", "—", "Konec"}));

        // A click on the icon opens the menu; its second item pauses, and the saved state follows.
        const QStringList before = desktop.windows("gtk-sni-tray-standalone");
        const auto menuWindow = [&] {
            for (const QString& id : desktop.windows("gtk-sni-tray-standalone"))
                if (!before.contains(id) && desktop.geometry(id).height() > 100)
                    return id;
            return QString();
        };
        desktop.click(bar.topLeft() + drawn.center());
        QTRY_VERIFY_WITH_TIMEOUT(!menuWindow().isEmpty(), 10000);
        const QRect menu = settled(desktop, menuWindow());
        QVERIFY(desktop.screen().contains(menu));
        if (!shots.isEmpty())
            desktop.grab(menu.united(bar)).save(QStringLiteral("%1/sni-%2-menu.png").arg(shots, row));
        QCOMPARE(pendra.home.state().value("paused", false), false);
        desktop.tool("xdotool", {"key", "Down", "Down", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(menuWindow().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pendra.home.state().value("paused", false), true, 15000);

        // The host starts again: the icon comes back.
        host->kill();
        host->waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(desktop.window("gtk-sni-tray-standalone").isEmpty(), 10000);
        host = startHost();
        QTRY_VERIFY_WITH_TIMEOUT(iconDrawn(), 20000);
        QVERIFY2(!xembedIcon(), "two icons: one in each tray");

        // The watcher goes: the XEmbed tray gets the icon. A watcher and host again: the item again,
        // and the XEmbed tray empty.
        watcher->kill();
        watcher->waitForFinished();
        host->kill();
        host->waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(xembedIcon(), 20000);
        startWatcher();
        host = startHost();
        QTRY_VERIFY_WITH_TIMEOUT(watcherLists(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!xembedIcon(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(iconDrawn(), 20000);
        QDBusConnection::disconnectFromBus("tray-test-" + row);
    }

    // The tray's icon and its hover text; the settings from the tray's menu under a window manager:
    // the active window, centred, out of the task bar; the window manager's close (Alt+F4) hides it while the program
    // runs on, and the menu shows it again.
    void theSettingsWindowFromTheTray()
    {
        XDesktop desktop;
        desktop.start("trayer", {"--edge", "bottom"});
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("panel").isEmpty(), 30000);
        Pendra pendra(desktop, stateWithActive(1));
        pendra.start();
        const auto icon = [&] {
            const QString tree = desktop.tool("xwininfo", {"-tree", "-id", desktop.window("panel")});
            for (const QString& line : tree.split('\n'))
                if (line.contains("(\"pendra\" \"Pendra\")"))
                    return line.trimmed().section(' ', 0, 0);
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!icon().isEmpty(), 10000);
        // Over the icon, its hover text "Pendra" shows, and goes with the pointer.
        const qsizetype named = desktop.windows("Pendra").size();
        desktop.tool("xdotool", {"mousemove", "--window", icon(), "4", "4"});
        QTRY_COMPARE_WITH_TIMEOUT(desktop.windows("Pendra").size(), named + 1, 5000);
        desktop.tool("xdotool", {"mousemove", "500", "500"});
        QTRY_COMPARE_WITH_TIMEOUT(desktop.windows("Pendra").size(), named, 5000);
        // A click opens the menu; "Nastavení" is its fifth item.
        const auto openSettings = [&] {
            desktop.tool("xdotool", {"mousemove", "--window", icon(), "4", "4", "click", "1"});
            QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Pendra — nabídka").isEmpty(), 5000);
            desktop.tool("xdotool", {"key", "Down", "Down", "Down", "Down", "Down", "Return"});
        };
        openSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Nastavení").isEmpty(), 10000);
        const QString settings = desktop.window("Nastavení");
        QTRY_COMPARE_WITH_TIMEOUT(desktop.activeWindow(), hexId(settings), 5000);
        const QRect shown = settled(desktop, settings);
        QVERIFY2(
            qAbs(shown.center().x() - 960) <= 2 && qAbs(shown.center().y() - 540) <= 2,
            qPrintable(QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        QVERIFY(desktop.tool("xprop", {"-id", settings, "_NET_WM_STATE"}).contains("_NET_WM_STATE_SKIP_TASKBAR"));

        desktop.tool("xdotool", {"key", "alt+F4"});
        QTRY_VERIFY_WITH_TIMEOUT(desktop.window("Nastavení").isEmpty(), 5000);
        openSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!desktop.window("Nastavení").isEmpty(), 10000);
        QCOMPARE(pendra.process.state(), QProcess::Running);
        QCOMPARE(desktop.window("Nastavení"), settings);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.activeWindow(), hexId(settings), 5000);
    }

    // On a Wayland session without XWayland Pendra runs on Wayland itself and says what it cannot do there.
    void waylandWithoutXWayland()
    {
        Home home;
        QProcess weston;
        weston.setProcessEnvironment(home.env);
        weston.setStandardOutputFile(QProcess::nullDevice());
        weston.setStandardErrorFile(QProcess::nullDevice());
        weston.start("weston", {"--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0"});
        QVERIFY(weston.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.env.value("XDG_RUNTIME_DIR") + "/wayland-test"), 10000);
        home.env.insert("WAYLAND_DISPLAY", "wayland-test");
        // The headless compositor has no seat, and Qt 6.4's Wayland input context then dereferences
        // the missing keyboard as soon as a text is laid out; real sessions always have a seat.
        home.env.insert("QT_IM_MODULE", "none");
        QProcess pendra;
        home.startRunning(pendra);
        QVERIFY(home.log().contains("platform: wayland"));
        QVERIFY(home.log().contains(
            "on Wayland Pendra cannot place its windows at the screen's edge nor keep them on top"));
        QVERIFY(!home.log().contains("[qt]"));
        Home::stop(pendra);
        weston.terminate();
        weston.waitForFinished(5000);
    }

    // With a one-minute threshold, 80 s without input are idle time in the saved state; moving the
    // pointer ends the period and books it on today.
    void idleTimeFromTheXServer()
    {
        XDesktop desktop(false);
        desktop.tool("xdotool", {"mousemove", "10", "10"});
        Pendra pendra(desktop, stateWithActive(1), "1", Json{{"idleThresholdMin", 1}});
        pendra.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            pendra.home.log().contains("activity monitor: idle time from the X11 screen-saver extension"), 10000);
        const auto idleLive = [&pendra] { return pendra.home.state().value("idleLive", 0.0); };
        QTRY_VERIFY_WITH_TIMEOUT(idleLive() >= 80, 120000);
        desktop.tool("xdotool", {"mousemove", "500", "500"});
        QTRY_VERIFY_WITH_TIMEOUT(idleLive() == 0 && !pendra.home.state()["idleDays"].empty(), 20000);
        const Json idleDays = pendra.home.state()["idleDays"];
        QCOMPARE(idleDays.size(), 1u);
        QCOMPARE(QString::fromStdString(idleDays.begin().key()), QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(idleDays.begin().value().get<double>() >= 80);
    }

    // A compositing manager makes the overlays translucent; without one they are opaque.
    void aCompositorIsNoticed()
    {
        XDesktop desktop;
        desktop.startCompositor();
        Pendra pendra(desktop, stateWithActive(0));
        pendra.start();
        QVERIFY(!pendra.home.log().contains("no compositing manager"));
    }
};

QTEST_GUILESS_MAIN(DesktopTest)
#include "tst_desktop.moc"
