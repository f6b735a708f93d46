/*
 * Tests TrayMenu from two sides: handle() is given item ids directly, and the shown menu is worked
 * through accessibility, keys and mouse. Tests that show it pass the fixture's engine and
 * MENU_VIEW; the handler test needs neither. The callbacks given to the constructor append a word
 * to a list, so the order and number of actions can be compared.
 */
#include <QQuickWindow>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "tray.h"

using pendra::shell::TrayMenu;

namespace {

const QUrl MENU_VIEW("qrc:/qt/qml/Pendra/entry/TrayMenu.qml");

// The menu's items as accessibility tools list them, a separator as "—".
QStringList shownItems(QQuickWindow* menu)
{
    QStringList items;
    // A std::function, because the lambda has to call itself. A node is noted before its children,
    // so the list keeps the order of the tree.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node)
            return;
        if (node->role() == QAccessible::MenuItem)
            items << node->text(QAccessible::Name);
        else if (node->role() == QAccessible::Separator)
            items << "—";
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(menu));
    return items;
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test; the item lists and presses depend on it.
    void initTestCase() { QAccessible::setActive(true); }

    void menuItemsInOrder()
    {
        support::AppFixture app;
        TrayMenu tray({}, &app.engine, MENU_VIEW);
        tray.popup(QPoint(10, 10));
        QVERIFY(tray.menuWindow() && tray.menuWindow()->isVisible());
        QCOMPARE(shownItems(tray.menuWindow()),
                 (QStringList{"Otevřít aplikaci", "Pauza / Pokračovat", "Reset pozic oken",
                              "Vrátit lišty navrch (always-on-top)", "Nastavení", "—", "Konec"}));
    }

    void handlerRunsTheItemsAction()
    {
        QStringList ran;
        // The inner lambda copies the pointer, since the parameter is gone once record() returns.
        auto record = [&ran](const char* what) { return [&ran, what] { ran << what; }; };
        TrayMenu tray(
            {record("main"), record("pause"), record("reset"), record("topmost"), record("settings"), record("quit")});
        // Ten ids give seven calls: "Open", "unknown" and the empty id run nothing, and the
        // repeated toggle_pause runs twice.
        for (const char* id : {"open", "toggle_pause", "toggle_pause", "reset_positions", "reassert_topmost",
                               "settings", "Open", "unknown", "", "quit"})
            tray.handle(id);
        QCOMPARE(ran, (QStringList{"main", "pause", "pause", "reset", "topmost", "settings", "quit"}));
    }

    // The menu as a user works it: an item pressed, the keyboard (past the separator, round the
    // end), Escape, and a press outside the menu; each closes it.
    void theMenuChoosesAndCloses()
    {
        support::AppFixture app;
        QStringList ran;
        auto record = [&ran](const char* what) { return [&ran, what] { ran << what; }; };
        TrayMenu tray(
            {record("main"), record("pause"), record("reset"), record("topmost"), record("settings"), record("quit")},
            &app.engine, MENU_VIEW);
        tray.popup(QPoint(10, 10));
        // Kept across all four popups, so the menu must reuse its window.
        QQuickWindow* menu = tray.menuWindow();
        QVERIFY(support::press(menu, "Pauza / Pokračovat", 0, QAccessible::MenuItem));
        QCOMPARE(ran, QStringList{"pause"});
        QVERIFY(!menu->isVisible());

        tray.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The first Up lands on "Konec", the second on "Nastavení", whose callback records
        // "settings".
        QTest::keyClick(menu, Qt::Key_Up);  // from none to the last item
        QTest::keyClick(menu, Qt::Key_Up);  // past the separator
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(ran.last(), QString("settings"));
        QVERIFY(!menu->isVisible());

        tray.popup(QPoint(10, 10));
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
        tray.popup(QPoint(10, 10));
        // The point is relative to the window, so x = -20 lies left of it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-20, 5));
        QVERIFY(!menu->isVisible());
        // Unchanged since the keyboard choice: Escape and the outside press ran no action.
        QCOMPARE(ran, (QStringList{"pause", "settings"}));
    }

    // Opened near the screen's bottom right corner, the menu opens above and left of the pointer.
    void theMenuStaysOnTheScreen()
    {
        support::AppFixture app;
        TrayMenu tray({}, &app.engine, MENU_VIEW);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        tray.popup(area.bottomRight());
        const QRect menu = tray.menuWindow()->geometry();
        QVERIFY(area.contains(menu));
        // QRect's bottomRight() is the last pixel inside. With the pointer at (1919, 1079), the
        // menu's corner must be at (1918, 1078).
        QCOMPARE(menu.bottomRight(), area.bottomRight() - QPoint(1, 1));
    }
};

// The class is declared in a .cpp file, so its moc code has to be included here.
QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
