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
        Bench b(scale, compositor, pausedWithThreeRequests());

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
                   QStringLiteral("the menu at %1,%2 %3×%4")
                       .arg(menu.x())
                       .arg(menu.y())
                       .arg(menu.width())
                       .arg(menu.height()));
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
