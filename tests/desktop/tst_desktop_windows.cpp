// Every window a user can reach, opened on a real X server under a window manager through the
// control a user would use, and checked as the user meets it: on the screen, large enough, wholly
// drawn, its controls inside it, closing as it should.
#include "desktop_bench.h"

using support::AtSpiNode;
using support::Bench;
using support::expect;
using support::Json;
using support::settled;

namespace {

const QString MAIN = "Pendra 2.5.1";  // the main window's title: the program and its version
const QString FINISH = "Dokončit požadavek";
const QString SEND = "Odeslat čas";
const QString ADD = "Přidat požadavek";
const QString SETTINGS = "Nastavení";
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
    return {{"requests",
             Json::array({support::savedRequest("T1001", "Projekt Alfa", 3600, day(0).toStdString()),
                          support::savedRequest("T1002", "Projekt Beta", 1800, day(0).toStdString()),
                          support::savedRequest("T1003", "Projekt Gama", 900, day(1).toStdString(), "paused")})},
            {"paused", true}};
}

}  // namespace

class DesktopWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // With a compositing manager, as on nearly every desktop, and without one; on a small screen at
    // scale 2 (683 × 384 logical pixels) every window fits the work area, its content scrolls.
    void everyWindowThroughItsControl_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<bool>("byDpi");  // the scale from the desktop's Xft.dpi, not Qt's own setting
        const QSize full(1920, 1080);
        QTest::newRow("scale 1, compositor") << full << "1" << true << false;
        QTest::newRow("scale 1") << full << "1" << false << false;
        QTest::newRow("scale 2, compositor") << full << "2" << true << false;
        QTest::newRow("scale 2") << full << "2" << false << false;
        QTest::newRow("scale 1.25, compositor") << full << "1.25" << true << false;
        QTest::newRow("scale 1.5, compositor") << full << "1.5" << true << false;
        QTest::newRow("Xft.dpi 192, compositor") << full << "2" << true << true;
        QTest::newRow("1366x768 scale 2, compositor") << QSize(1366, 768) << "2" << true << false;
        QTest::newRow("1366x768 scale 2") << QSize(1366, 768) << "2" << false << false;
    }
    void everyWindowThroughItsControl()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        QFETCH(bool, compositor);
        QFETCH(bool, byDpi);
        const auto fromDpi = [&scale](Bench& bench) {
            bench.desktop.tool("sh",
                               {"-c", QStringLiteral("echo 'Xft.dpi: %1' | xrdb -merge").arg(96 * scale.toDouble())});
            bench.pendra->home.env.insert("QT_SCALE_FACTOR", "1");
        };
        Bench b(scale, compositor, pausedWithThreeRequests(), byDpi ? std::function<void(Bench&)>(fromDpi) : nullptr,
                screen);
        // Each window again after it was closed: reopened, it is checked as at its first opening.
        const auto reopened = [&b](const std::function<void()>& open, const QString& title, const QSize& minimum,
                                   const QString& picture) {
            open();
            b.check(title, minimum, picture + "-reopened");
            b.keyTo(title, "Escape");
            b.gone(title);
        };

        b.openPanel();
        b.check("panel", {560, 100}, "panel");

        // The dialogs of the panel: "Hotovo", "Odeslat čas", "+".
        const auto openFinish = [&b] { b.fromPanel("Hotovo", FINISH); };
        openFinish();
        b.check(FINISH, {440, 260}, "finish");
        b.closesAsItShould(FINISH, openFinish);
        reopened(openFinish, FINISH, {440, 260}, "finish");

        const auto openSend = [&b] { b.fromPanel("Odeslat čas", SEND); };
        openSend();
        b.check(SEND, {700, 300}, "send");
        b.closesAsItShould(SEND, openSend);
        reopened(openSend, SEND, {700, 300}, "send");

        const auto openAdd = [&b] { b.fromPanel("Přidat požadavek", ADD); };
        openAdd();
        b.check(ADD, {720, 480}, "add");
        b.closesAsItShould(ADD, openAdd);
        reopened(openAdd, ADD, {720, 480}, "add");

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
        reopened(openSend, SEND, {700, 300}, "send-after-calendar");

        // The main window from the panel's "⤢", with what opens inside it; "✕" hides it.
        const auto openMain = [&b] { b.fromPanel("Rozbalit aplikaci", MAIN); };
        openMain();
        b.check(MAIN, {560, 420}, "main");
        const auto inMain = [&b](const QString& control, int index, const QString& shows, const QString& picture) {
            b.press(MAIN, control, index);
            b.reach(MAIN, shows);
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
        const AtSpiNode edit = b.reach(MAIN, "Upravit celkový čas");
        const QRect main = b.desktop.geometry(b.xWindow(MAIN));
        b.desktop.click({main.x() + b.px(80), int(std::lround(edit.extents.center().y() * b.scale))}, 3);
        b.press(MAIN, "Odstranit z Pendry");
        b.reach(MAIN, "Odstranit");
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
        reopened(openSettings, SETTINGS, {440, 300}, "settings");
        b.press(MAIN, "Skrýt do lišty (aplikace běží dál)");
        b.gone(MAIN);

        // The tray's menu; its items open the windows.
        const auto fromTray = [&b](const QString& item, const QString& title) {
            b.fromTrayMenu(item);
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
