#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "model_changes.h"
#include "core_support.h"
#include "main_model.h"
#include "time_helpers.h"

using namespace pendra;

namespace {

HistoryEntry finished(const std::string& tno, const std::string& date)
{
    return {tno, "Projekt " + tno, "Popis " + tno, std::nullopt, 1800, date};
}

// A state of two active requests, one paused, and history on `historyDays` days before today.
TrackerState mainState(int historyDays = 0)
{
    TrackerState s;
    const std::string today = todayKey();
    s.requests = {support::request("a", 3600, "active", today), support::request("b", 600, "active", today),
                  support::request("c", 900, "paused", today)};
    History::Entries history;
    for (int d = 1; d <= historyDays; ++d)
        history.push_back(finished("T" + std::to_string(900 + d), addDays(today, -d)));
    s.history = History(std::move(history));
    return s;
}

struct MainWindow {
    support::AppFixture app;
    std::unique_ptr<QQuickWindow> window;
    QStringList commands;

    explicit MainWindow(const TrackerState& state)
    {
        app.storage.entries[STATE_KEY] = serializeState(state);
        for (const char* name : {"show_main", "show_settings", "open_log", "quit_app"})
            app.desktop.on(name, [this, name] { commands << name; });
        app.desktop.schemeAnswer = "Registrováno: pendra:// → /usr/bin/pendra";
        app.desktop.on("register_url_scheme", [this] { commands << "register_url_scheme"; });
        app.store.start();
        app.store.awaitLoad();
        window = app.window(pendra::WindowId::Main);
        window->resize(900, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QWindow* w() const { return window.get(); }
    bool has(const QString& text, QAccessible::Role role = QAccessible::StaticText) const
    {
        return !support::findAccessible(window.get(), text, role).empty();
    }
    // Whether a shown text holds `part`.
    bool textContains(const QString& part) const
    {
        std::function<bool(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (!node || node->state().invisible)
                return false;
            if (node->role() == QAccessible::StaticText && node->text(QAccessible::Name).contains(part))
                return true;
            for (int i = 0; i < node->childCount(); ++i)
                if (walk(node->child(i)))
                    return true;
            return false;
        };
        return walk(QAccessible::queryAccessibleInterface(window.get()));
    }
    QObject* control(const QString& name, QAccessible::Role role, int index = 0) const
    {
        const auto found = support::findAccessible(window.get(), name, role);
        return int(found.size()) > index ? found[std::size_t(index)]->object() : nullptr;
    }
    void rightClickRow(int index, const QString& button = "Hotovo") const
    {
        QVERIFY(support::rightClickRowOf(window.get(), button, index));
    }
    const TrackedRequest* request(const std::string& id) const
    {
        for (const TrackedRequest& r : app.store.state().requests)
            if (r.id == id)
                return &r;
        return nullptr;
    }
};

}  // namespace

class MainTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    // Groups by day, newest first: seven at first, fourteen more per click.
    void historyPaging_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("more");
        QTest::newRow("none") << 0 << 7 << 0 << false;
        QTest::newRow("seven days") << 7 << 7 << 7 << false;
        QTest::newRow("twenty days, at first") << 20 << 7 << 7 << true;
        QTest::newRow("twenty days, after a click") << 20 << 21 << 20 << false;
    }
    void historyPaging()
    {
        QFETCH(int, days);
        QFETCH(int, shown);
        QFETCH(int, groups);
        QFETCH(bool, more);
        History::Entries entries;
        for (int d = 1; d <= days; ++d)  // oldest first, two entries on even days
            for (int k = 0; k < (d % 2 ? 1 : 2); ++k)
                entries.push_back(finished("T" + std::to_string(d * 10 + k), addDays("2026-12-16", d - days - 1)));
        bool hasMore = false;
        const auto result = historyGroups(History(entries), std::size_t(shown), &hasMore);
        QCOMPARE(int(result.size()), groups);
        QCOMPARE(hasMore, more);
        for (std::size_t i = 1; i < result.size(); ++i)
            QVERIFY(result[i - 1].date > result[i].date);
        for (const HistoryGroup& g : result)
            for (std::size_t e : g.entries)
                QCOMPARE(entries[e].completedDate, g.date);
    }

    // The box stays inside the window, at least 6 px from the left, 236 + 8 px from the right, 140 px from the bottom.
    void rowMenuPlacement_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("box");
        QTest::newRow("inside") << QPointF(100, 100) << QPointF(100, 100);
        QTest::newRow("near the right edge") << QPointF(880, 100) << QPointF(656, 100);
        QTest::newRow("near the bottom") << QPointF(100, 600) << QPointF(100, 500);
        QTest::newRow("bottom right corner") << QPointF(899, 639) << QPointF(656, 500);
        QTest::newRow("left edge") << QPointF(2, 10) << QPointF(6, 10);
    }
    void rowMenuPlacement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, box);
        QCOMPARE(rowMenuPosition(pointer, QSizeF(900, 640)), box);
    }

    // A card applies round(percent × total); the badge needs two days with time; the pause card is
    // there while paused even with nothing tallied yet.
    void cards_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("amount");
        QTest::newRow("50 % of 10:00") << 50.0 << 600.0 << 300.0;
        QTest::newRow("100 %") << 100.0 << 600.0 << 600.0;
        QTest::newRow("0 %") << 0.0 << 600.0 << 0.0;
        QTest::newRow("half a second rounds up") << 50.0 << 3.0 << 2.0;
    }
    void cards()
    {
        QFETCH(double, percent);
        QFETCH(double, total);
        QFETCH(double, amount);
        QCOMPARE(cardAmount(percent, total), amount);
    }
    void cardDays()
    {
        TrackerState s = mainState();
        const std::string today = todayKey();
        s.idleDays = {{addDays(today, -1), 300}};
        QCOMPARE(activityCard(s, ActivityKind::Idle, today).dayCount, 1);
        s.idleLive = 1500;  // the live period counts on today
        const ActivityCard idle = activityCard(s, ActivityKind::Idle, today);
        QCOMPARE(idle.dayCount, 2);
        QCOMPARE(idle.total, 1800.0);
        s.awayDays = {{today, 0}};
        QVERIFY(!activityCard(s, ActivityKind::Away, today).shown);
        s.paused = true;
        const ActivityCard pause = activityCard(s, ActivityKind::Pause, today);
        QVERIFY(pause.shown && pause.live && pause.total == 0);
    }
    void dayEditorRows()
    {
        const DaySeconds copy = {{"2026-12-14", 100}, {"2026-12-16", 50}, {"2026-12-15", 0}};
        const DaySeconds current = {{"2026-12-14", 100}, {"2026-12-16", 70}};
        const auto rows = dayAmountRows(copy, current);
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0].date, std::string("2026-12-16"));
        QCOMPARE(rows[0].max, 70.0);
        QCOMPARE(rows[1].max, 1.0);  // a day the map no longer holds: at least 1
        QCOMPARE(rows[2].date, std::string("2026-12-14"));
    }

    // The header's counts, the rows' share slider and the exact total editor, by their names.
    void rowsAndTheTotalEditor()
    {
        MainWindow main(mainState());
        QTRY_VERIFY(main.has("2 aktivní · 1 pozastavené"));
        QVERIFY(main.has("Žádné aktivní požadavky.") == false);

        // The editor of a row at 1:00:00 offers 0 … 9:00:00; confirming 0:30:00 sets 30 minutes.
        QVERIFY(support::press(main.w(), "Upravit celkový čas", 0));
        QObject* total = nullptr;
        QTRY_VERIFY((total = main.control("Celkový čas", QAccessible::Slider)) != nullptr);
        QCOMPARE(total->property("value").toDouble(), main.request("a")->held);
        QVERIFY(total->property("to").toDouble() >= 3600 + 28800);
        total->setProperty("value", 1800);
        QVERIFY(support::press(main.w(), "Potvrdit"));
        QTRY_COMPARE(main.request("a")->held, 1800.0);
        QTRY_VERIFY(!main.control("Celkový čas", QAccessible::Slider));

        // The share slider at 100 gives that request all the unlogged time.
        QObject* share = main.control("Podíl Tb", QAccessible::Slider);
        QVERIFY(share);
        const double all = main.request("a")->held + main.request("b")->held + main.request("c")->held;
        share->setProperty("value", 100);
        QMetaObject::invokeMethod(share, "moved");
        QTRY_VERIFY(main.request("b")->held >= all - 2);  // the tick may add a second meanwhile
    }

    // Removal from the row menu: a request with unsent time asks first and names it; a history
    // entry goes at once. "Aktivovat" brings a history entry back among the active requests.
    void removalAndHistory()
    {
        MainWindow main(mainState(3));
        QTRY_VERIFY(main.has("2 aktivní · 1 pozastavené"));
        main.rightClickRow(0);
        QVERIFY(support::press(main.w(), "Odstranit z Pendry"));
        QTRY_VERIFY(main.has("Odstranit", QAccessible::Button));
        QVERIFY(main.request("a"));  // not yet
        QVERIFY(main.textContains("Zahodí se naložený čas"));
        QVERIFY(main.textContains(QString::fromStdString(formatClock(main.request("a")->held))));
        QVERIFY(support::press(main.w(), "Odstranit"));
        QTRY_VERIFY(!main.request("a"));

        QCOMPARE(main.app.store.state().history.size(), std::size_t(3));
        main.rightClickRow(0, "Aktivovat");
        QVERIFY(support::press(main.w(), "Odstranit z Pendry"));
        QTRY_COMPARE(main.app.store.state().history.size(), std::size_t(2));
        QTRY_COMPARE(support::findAccessible(main.w(), "Aktivovat").size(), std::size_t(2));
        QVERIFY(support::press(main.w(), "Aktivovat"));
        QTRY_COMPARE(main.app.store.state().requests.size(), std::size_t(3));
        QVERIFY(main.app.store.state().requests.back().isActive());
    }

    // Seven days of history at first; "Zobrazit více · další měsíc" lists all twenty (in a window
    // tall enough for all of them: the list makes rows only for what is in view).
    void historyInTheWindow()
    {
        MainWindow main(mainState(20));
        main.window->resize(900, 2400);
        QTRY_COMPARE(support::findAccessible(main.w(), "Aktivovat").size(), std::size_t(7));
        // More days are added after the shown ones: nothing shown is made again.
        auto* model = support::objectUnder<MainModel>(main.window->contentItem());
        QVERIFY(model);
        support::ModelChanges history(model->history());
        QVERIFY(support::press(main.w(), "Zobrazit více · další měsíc"));
        QTRY_COMPARE(support::findAccessible(main.w(), "Aktivovat").size(), std::size_t(20));
        QVERIFY(!main.has("Zobrazit více · další měsíc", QAccessible::Button));
        QCOMPARE(history.dataChanges, 0);
        // The rows kept read the new list too: none holds on to the history it was made from.
        const std::vector<HistoryListRow>& rows = model->history()->rows();
        QVERIFY(std::all_of(rows.begin(), rows.end(),
                            [&rows](const HistoryListRow& row) { return row.source == rows.front().source; }));
    }

    // A wheel step moves the history at once by three lines, with no eased flick after it; a step
    // up at the top leaves it there.
    void aWheelStepMovesTheListAtOnce()
    {
        MainWindow main(mainState(7));
        main.window->resize(900, 420);
        QQuickItem* list = nullptr;
        for (QQuickItem* item : support::itemsUnder(main.window->contentItem()))
            if (QByteArray(item->metaObject()->className()) == "QQuickListView")
                list = item;
        QVERIFY(list);
        QTRY_VERIFY(list->height() < 420);
        const auto turn = [&](int angle) {
            const QPointF at(main.window->width() / 2, main.window->height() - 40);
            QWheelEvent wheel(at, main.window->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(main.w(), &wheel);
        };
        const qreal top = list->property("contentY").toReal();
        const qreal step = 3 * 20;
        turn(-120);
        QCOMPARE(list->property("contentY").toReal(), top + step);
        QVERIFY(!list->property("moving").toBool());
        turn(-240);
        QCOMPARE(list->property("contentY").toReal(), top + 3 * step);
        // Back at the top; where the top is may have moved by a pixel, since the list measures
        // the rows it makes as they come into view.
        turn(480);
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QVERIFY(qAbs(list->property("contentY").toReal() - top) <= 1);

        // Scrolled wholly past, the totals and requests above the history leave the scene; a step
        // back that brings an edge of them into view shows them again.
        auto* header = list->property("headerItem").value<QQuickItem*>();
        QVERIFY(header);
        const qreal headerEnd = header->y() + header->height();
        while (list->property("contentY").toReal() < headerEnd && !list->property("atYEnd").toBool())
            turn(-120);
        QVERIFY(list->property("contentY").toReal() >= headerEnd);
        QVERIFY(!header->isVisible());
        while (list->property("contentY").toReal() >= headerEnd)
            turn(120);
        QVERIFY(header->isVisible());
        QVERIFY(main.has("Pauza", QAccessible::Button));
    }

    // Idle time fed as the activity monitor reports it: its card, half of it subtracted; away time
    // edited per day to nothing clears it.
    void activityCardsFromReportedTime()
    {
        MainWindow main(mainState());
        main.app.settings.update(Json{{"idleThresholdMin", 10}});
        emit main.app.bus.idleSeconds(1200);
        emit main.app.bus.idleSeconds(0);
        QTRY_VERIFY(main.has("Odečíst vše", QAccessible::Button));
        QObject* percent = main.control("Nečinnost — odečíst (%)", QAccessible::Slider);
        QVERIFY(percent);
        percent->setProperty("value", 50);
        const double before = main.request("a")->held + main.request("b")->held;
        QVERIFY(support::press(main.w(), "Odečíst vše"));
        QTRY_VERIFY(main.app.store.state().idleDays.empty());
        const double after = main.request("a")->held + main.request("b")->held;
        QVERIFY2(before - after >= 600 - 4 && before - after <= 600, qPrintable(QString::number(before - after)));

        emit main.app.bus.awaySeconds(300);
        emit main.app.bus.awaySeconds(0);
        QTRY_VERIFY(main.has("Nezapočítat", QAccessible::Button));
        QVERIFY(support::press(main.w(), "Rozdělení po dnech — upravit nebo smazat"));
        QTRY_VERIFY(main.has("Smazat tento den", QAccessible::Button));
        auto* editor = support::objectUnder<DayAmountsModel>(main.window->contentItem());
        QVERIFY(editor);
        support::ModelChanges days(editor->rows());
        QVERIFY(support::press(main.w(), "Smazat tento den"));
        QTRY_VERIFY(main.has("Žádné dny — vše smazáno."));
        QCOMPARE(days.rowsMadeOrGone, 1);
        QVERIFY(support::press(main.w(), "Potvrdit"));
        QTRY_VERIFY(main.app.store.state().awayDays.empty());
        QTRY_VERIFY(!main.has("Nezapočítat", QAccessible::Button));
    }

    // The window reopens where it was left: a saved 300 × 200 comes back as 560 × 420 at its place,
    // before the window is first shown; a move is saved once, 300 ms after it ends;
    // "cs:reset-positions" centres the window at 900 × 640 on its display (the test screens:
    // 1440 × 900 at the origin) and shows it, also while it is hidden.
    void geometryIsRemembered()
    {
        support::AppFixture app;
        app.storage.entries["cs:winstate:main"] = R"({"x":100,"y":50,"w":300,"h":200})";
        QStringList shown;
        app.desktop.on("show_main", [&shown] { shown << "main"; });
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Main);
        QTRY_COMPARE(window->geometry(), QRect(100, 50, 560, 420));
        window->show();
        QTest::qWait(400);
        const int writes = app.storage.writes;
        window->setPosition(120, 60);
        window->setPosition(140, 70);
        QTest::qWait(100);
        QCOMPARE(app.storage.writes, writes);
        QTRY_COMPARE(app.storage.entries["cs:winstate:main"], std::string(R"({"x":140,"y":70,"w":560,"h":420})"));
        QCOMPARE(app.storage.writes, writes + 1);

        window->hide();
        emit app.bus.placeOverlays(pendra::PlacementCause::ResetPositions);
        QTRY_COMPARE(window->geometry(), QRect(270, 130, 900, 640));
        QCOMPARE(shown, QStringList{"main"});
        // The saved place is gone, or (once the move itself is tracked) the new one.
        QTest::qWait(400);
        const auto saved = app.storage.entries.find("cs:winstate:main");
        QVERIFY(saved == app.storage.entries.end() || saved->second == R"({"x":270,"y":130,"w":900,"h":640})");
    }

    // Closed, the window keeps its view a while for a quick return, then releases what it built;
    // shown again, it builds it anew, at the place it was left.
    void aClosedViewIsReleased()
    {
        support::AppFixture app;
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Main);
        window->setProperty("keepClosedViewMs", 300);
        QObject* loader = nullptr;
        for (QQuickItem* child : window->contentItem()->childItems())
            if (child->metaObject()->indexOfProperty("sourceComponent") >= 0)
                loader = child;
        QVERIFY(loader);
        const auto built = [loader] { return loader->property("item").value<QObject*>() != nullptr; };
        QVERIFY(!built());
        for (int round = 0; round < 2; ++round) {
            window->show();
            QTRY_VERIFY(built());
            QTRY_VERIFY(!support::findAccessible(window.get(), "Více", QAccessible::Button).empty());
            const QRect place = window->geometry();
            window->hide();
            window->show();  // back at once: the same view
            QVERIFY(built());
            window->hide();
            QTRY_VERIFY(!built());
            QCOMPARE(window->geometry(), place);
        }
    }

    // The menu's items run their commands; the scheme's answer shows as a toast for 5 s; "✕" hides.
    void menuToastAndHiding()
    {
        MainWindow main(mainState());
        QVERIFY(support::press(main.w(), "Více"));
        QVERIFY(support::press(main.w(), "Zaregistrovat pendra://"));
        QTRY_VERIFY(main.has("Registrováno: pendra:// → /usr/bin/pendra"));
        QVERIFY(support::press(main.w(), "Více"));
        QVERIFY(support::press(main.w(), "Nastavení"));
        QTRY_VERIFY(main.commands.contains("show_settings"));
        QTRY_VERIFY_WITH_TIMEOUT(!main.has("Registrováno: pendra:// → /usr/bin/pendra"), 7000);
        QVERIFY(support::press(main.w(), "Skrýt do lišty (aplikace běží dál)"));
        QTRY_VERIFY(!main.window->isVisible());
    }
};

QTEST_MAIN(MainTest)
#include "tst_main.moc"
