/*
 * Checks the shell's windows through a ShellFixture that each test builds anew. The first tests
 * compare flags, sizes and positions as the fixture leaves them, the next ones what show(), hide()
 * and reassertTopmost() change, and the last works the real controls by their accessible names.
 * Positions are pixel numbers for a primary screen of 1440 × 900, so the platform has to offer
 * exactly that screen. Titles and control names are the Czech texts of the interface, and a
 * changed text there fails here as well.
 */
#include "accessibility.h"
#include "core_support.h"
#include "tray.h"
#include <QGuiApplication>
#include <QScreen>
#include <QtTest/QtTest>

#include "shell_fixture.h"

using pendra::shell::WindowTraits;

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once for each row.
class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    // There are 13 rows, one for each window, and the test compares the same number with
    // all().size(). A new window therefore fails every row until that number is raised, and it
    // needs a row of its own here to have its flags checked.
    void everyWindowWithItsFlags_data()
    {
        // The type of a column has to be the very type that QFETCH names in the test; even a
        // convertible one ends the run with a fatal message.
        QTest::addColumn<pendra::WindowId>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("tool");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("strip") << pendra::WindowId::Strip << "Pendra" << QSize(760, 24) << true << true << true
                               << false;
        // The strip and the hotspot are the two windows that are visible without a show().
        QTest::newRow("hotspot") << pendra::WindowId::Hotspot << "hotspot" << QSize(120, 3) << true << true << true
                                 << false;
        QTest::newRow("panel") << pendra::WindowId::Panel << "panel" << QSize(580, 340) << false << true << true
                               << false;
        QTest::newRow("finish") << pendra::WindowId::Finish << "Dokončit požadavek" << QSize(480, 420) << false << true
                                << true << false;
        QTest::newRow("send") << pendra::WindowId::Send << "Odeslat čas" << QSize(820, 560) << false << true << true
                              << false;
        QTest::newRow("add") << pendra::WindowId::Add << "Přidat požadavek" << QSize(1320, 720) << false << false
                             << false << true;
        // A tool window that does not stay on top: the two columns vary independently, so neither
        // can be derived from the other.
        QTest::newRow("settings") << pendra::WindowId::Settings << "Nastavení" << QSize(480, 560) << false << false
                                  << true << false;
        QTest::newRow("update") << pendra::WindowId::Update << "Nová verze" << QSize(440, 220) << false << true << true
                                << false;
        // Each title also names its row. The start "alert" matters, because the test tells these
        // four overlays from the other windows by it.
        for (const auto& [id, title] :
             {std::pair{pendra::WindowId::Alert, "alert top"}, std::pair{pendra::WindowId::AlertRight, "alert right"},
              std::pair{pendra::WindowId::AlertBottom, "alert bottom"},
              std::pair{pendra::WindowId::AlertLeft, "alert left"}})
            QTest::newRow(title) << id << title << QSize(100, 100) << false << true << true << false;
        QTest::newRow("main") << pendra::WindowId::Main << "Pendra" << QSize(900, 640) << false << false << false
                              << true;
    }
    void everyWindowWithItsFlags()
    {
        QFETCH(pendra::WindowId, id);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(bool, visible);
        QFETCH(bool, onTop);
        QFETCH(bool, tool);
        QFETCH(bool, resizable);
        support::ShellFixture shell;
        QCOMPARE(shell.windows->all().size(), std::size_t(13));
        QQuickWindow* w = shell.windows->window(id);
        QVERIFY(w);
        QCOMPARE(w->title(), title);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->isVisible(), visible);
        // With a transparent clear colour, whatever the view leaves unpainted is see-through.
        QCOMPARE(w->color(), QColor(Qt::transparent));
        QVERIFY(w->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // The window types share bits, so testFlag(Qt::Tool) would also hold for a splash screen
        // (0x0f contains 0x0b). Masking out the type and comparing it whole avoids that.
        QCOMPARE((w->flags() & Qt::WindowType_Mask) == Qt::Tool, tool);
        // Only the resizable windows have a minimum; no window has a fixed size that a window
        // manager would hold against the program's own resizes.
        QCOMPARE(w->minimumSize() != QSize(0, 0), resizable);
        QVERIFY(w->minimumSize() != w->maximumSize());
        // The overlays are left out of the window manager: never focused, listed or closed by it.
        const bool overlay = id == pendra::WindowId::Strip || id == pendra::WindowId::Hotspot ||
                             id == pendra::WindowId::Panel || title.startsWith("alert");
        // Staying on top does not make an overlay: Finish, Send and Update stay on top too, but
        // remain under the window manager and accept the focus.
        QCOMPARE(w->flags().testFlag(Qt::X11BypassWindowManagerHint), overlay);
        QCOMPARE(w->flags().testFlag(Qt::WindowDoesNotAcceptFocus), overlay);
        QCOMPARE(w->property("windowId").toInt(), int(id));
    }

    // The positions follow from centring on the screen: Main at (1440 − 900) / 2 = 270 and (900 −
    // 640) / 2 = 130, the strip at (1440 − 760) / 2 = 340, the hotspot at (1440 − 120) / 2 = 660,
    // the panel at (1440 − 580) / 2 = 430.
    void initialPlacement()
    {
        support::ShellFixture shell;
        // Checked first, so that another screen size fails here and not as a puzzling position
        // below.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1440, 900));
        QCOMPARE(shell.windows->window(pendra::WindowId::Main)->position(), QPoint(270, 130));
        QCOMPARE(shell.windows->window(pendra::WindowId::Add)->minimumSize(), QSize(720, 480));
        QCOMPARE(shell.windows->window(pendra::WindowId::Strip)->position(), QPoint(340, 0));
        QCOMPARE(shell.windows->window(pendra::WindowId::Hotspot)->position(), QPoint(660, 0));
        QCOMPARE(shell.windows->window(pendra::WindowId::Panel)->position(), QPoint(430, 0));
        // The hotspot (x 660 to 780) lies within the strip's span (340 to 1100) at the same edge,
        // so the strip has to let the mouse through while the hotspot takes it.
        QVERIFY(shell.windows->window(pendra::WindowId::Strip)->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(!shell.windows->window(pendra::WindowId::Hotspot)->flags().testFlag(Qt::WindowTransparentForInput));
        // Centring would give (700 − 760) / 2 = −30; an overlay wider than its screen starts at
        // the left edge instead.
        QCOMPARE(pendra::shell::centredOverlayX(700, 760), 0);
    }

    // (A view that failed to load, say.)
    void aWindowWithoutItsViewIsNeverShown()
    {
        support::ShellFixture shell(true);
        // This property is what show() goes by: without a view it refuses the window and reports
        // its id once.
        shell.windows->window(pendra::WindowId::Update)->setProperty("hasView", false);
        shell.windows->show(pendra::WindowId::Update);
        QVERIFY(!shell.windows->window(pendra::WindowId::Update)->isVisible());
        QCOMPARE(shell.refusedShows, std::vector({pendra::WindowId::Update}));
        QVERIFY(shell.windows->window(pendra::WindowId::Strip)->isVisible());
    }

    // show() settles the level as well as the visibility: Add, put on top by hand, loses the flag
    // again, while Panel has it after being shown.
    void showAndHide()
    {
        support::ShellFixture shell(true);
        QQuickWindow* add = shell.windows->window(pendra::WindowId::Add);
        pendra::shell::WindowSet::setOnTop(add, true);
        shell.windows->show(pendra::WindowId::Add);
        QVERIFY(add->isVisible());
        QVERIFY(!add->flags().testFlag(Qt::WindowStaysOnTopHint));

        shell.windows->show(pendra::WindowId::Panel);
        // The second show() finds the panel visible and has to leave it so; it is no toggle.
        shell.windows->show(pendra::WindowId::Panel);
        QQuickWindow* panel = shell.windows->window(pendra::WindowId::Panel);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->flags().testFlag(Qt::WindowStaysOnTopHint));

        // Hiding a window that was not shown before is allowed and changes nothing.
        shell.windows->hide(pendra::WindowId::Send);
        QVERIFY(!shell.windows->window(pendra::WindowId::Send)->isVisible());
        shell.windows->show(pendra::WindowId::Send);
        QVERIFY(shell.windows->window(pendra::WindowId::Send)->isVisible());
        shell.windows->hide(pendra::WindowId::Send);
        QVERIFY(!shell.windows->window(pendra::WindowId::Send)->isVisible());

        QQuickWindow* main = shell.windows->window(pendra::WindowId::Main);
        main->showMinimized();
        shell.windows->show(pendra::WindowId::Main);
        QVERIFY(!(main->windowStates() & Qt::WindowMinimized));

        // The overlays are raised; their level is never toggled (a change of it makes Qt's X
        // platform create a new native window at the next show, which forgot to let the mouse
        // through).
        QQuickWindow* alert = shell.windows->window(pendra::WindowId::Alert);
        // A copy by value, taken before the call, so the comparison afterwards notices any flag
        // that reassertTopmost() touched.
        const Qt::WindowFlags alertFlags = alert->flags();
        shell.windows->reassertTopmost();
        QCOMPARE(alert->flags(), alertFlags);
        QVERIFY(alertFlags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(alertFlags.testFlag(Qt::WindowTransparentForInput));
    }

    // A user's path by the controls' names: the main window from the tray, a total edited, a
    // request with unsent time removed after the confirmation, a history entry activated again;
    // then the settings from the tray, where the theme recolours the strip and the edge moves it.
    void aUsersPathThroughTheMainWindowAndTheSettings()
    {
        // Controls are found through the accessible tree, which Qt keeps up to date only while
        // accessibility is active; with no assistive program running it has to be switched on.
        QAccessible::setActive(true);
        support::ShellFixture shell;
        pendra::TrackerState s;
        s.requests = {support::request("a", 3600), support::request("b", 600)};
        s.history = pendra::History({{"T77", "Projekt 77", "Hotová věc", std::nullopt, 1800, "2026-03-01"}});
        // The saved state has to be in the storage before start(), because the load reads it from
        // there.
        shell.storage.entries[pendra::STATE_KEY] = pendra::serializeState(s);
        shell.store.start();
        shell.store.awaitLoad();
        pendra::shell::TrayMenu tray(
            {.openMain = [&shell] { shell.windows->showRestoring(pendra::WindowId::Main); },
             .openSettings = [&shell] { shell.windows->showRestoring(pendra::WindowId::Settings); }});
        // Gives −1 for a request that is gone, so that a removal can be waited for like any other
        // value. The state is read anew at each call, as the repeated tries of QTRY_COMPARE need.
        const auto held = [&shell](const std::string& id) {
            for (const pendra::TrackedRequest& r : shell.store.state().requests)
                if (r.id == id)
                    return r.held;
            return -1.0;
        };

        tray.handle("open");
        QQuickWindow* main = shell.windows->window(pendra::WindowId::Main);
        // A visible window need not be on the screen yet; the controls are worked only once it is
        // exposed.
        QTRY_VERIFY(main->isVisible() && main->isExposed());
        QTRY_VERIFY(!support::findAccessible(main, "Upravit celkový čas").empty());
        QVERIFY(support::press(main, "Upravit celkový čas"));
        QTRY_VERIFY(!support::findAccessible(main, "Celkový čas", QAccessible::Slider).empty());
        QObject* total = support::findAccessible(main, "Celkový čas", QAccessible::Slider)[0]->object();
        total->setProperty("value", 1800);
        QVERIFY(support::press(main, "Potvrdit"));
        QTRY_COMPARE(held("a"), 1800.0);

        // The index counts from 0, so 1 is the row of "b".
        QVERIFY(support::rightClickRowOf(main, "Hotovo", 1));
        QVERIFY(support::press(main, "Odstranit z Pendry"));
        QTRY_VERIFY(!support::findAccessible(main, "Odstranit").empty());
        QCOMPARE(held("b") > 0, true);  // still there until confirmed
        QVERIFY(support::press(main, "Odstranit"));
        QTRY_COMPARE(held("b"), -1.0);

        QVERIFY(support::press(main, "Aktivovat"));
        QTRY_COMPARE(shell.store.state().requests.size(), std::size_t(2));
        // Not waited for: the entry has to leave the history in the same change that adds the
        // request.
        QVERIFY(shell.store.state().history.empty());

        tray.handle("settings");
        QQuickWindow* settings = shell.windows->window(pendra::WindowId::Settings);
        QTRY_VERIFY(settings->isVisible() && settings->isExposed());
        QQuickWindow* strip = shell.windows->window(pendra::WindowId::Strip);
        // Taken before the theme changes; any differing pixel then counts as recoloured.
        const QImage before = strip->grabWindow();
        QVERIFY(support::press(settings, "Světlý", 0, QAccessible::RadioButton));
        QTRY_VERIFY(strip->grabWindow() != before);
        QCOMPARE(strip->y(), 0);
        QVERIFY(support::press(settings, "Dole", 0, QAccessible::RadioButton));  // the first display's edge
        // The bottom edge of the screen: a strip 24 pixels high ends up at y = 876.
        QTRY_COMPARE(strip->y() + strip->height(), 900);
    }
};

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
