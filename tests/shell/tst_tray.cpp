#include <QMenu>
#include <QtTest/QtTest>

#include "tray.h"

using pendra::shell::TrayMenu;

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemsInOrder()
    {
        TrayMenu tray({});
        QStringList items;
        for (QAction* action : tray.menu()->actions())
            items << (action->isSeparator() ? "—" : action->objectName() + "=" + action->text());
        QCOMPARE(items, (QStringList{"open=Otevřít aplikaci", "toggle_pause=Pauza / Pokračovat",
                                     "reset_positions=Reset pozic oken",
                                     "reassert_topmost=Vrátit lišty navrch (always-on-top)", "settings=Nastavení", "—",
                                     "quit=Konec"}));
        for (QAction* action : tray.menu()->actions())
            QVERIFY(action->isEnabled() && action->shortcut().isEmpty());
    }

    void handlerRunsTheItemsAction()
    {
        QStringList ran;
        auto record = [&ran](const char* what) { return [&ran, what] { ran << what; }; };
        TrayMenu tray({record("main"), record("pause"), record("reset"), record("topmost"), record("settings"),
                       record("quit")});
        for (const char* id : {"open", "toggle_pause", "toggle_pause", "reset_positions", "reassert_topmost",
                               "settings", "Open", "unknown", "", "quit"})
            tray.handle(id);
        QCOMPARE(ran, (QStringList{"main", "pause", "pause", "reset", "topmost", "settings", "quit"}));
        tray.menu()->actions().at(1)->trigger();
        QCOMPARE(ran.last(), QString("pause"));
    }
};

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
