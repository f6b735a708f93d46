/*
 * Checks the panel at three levels: the content computed from a state, the controller that times
 * hiding and asks about the URL scheme, and the real window driven by a store. Window tests put a
 * serialized state into the fixture's storage, start the store and await its load, then make the
 * window; from there presses or dispatched actions change the store and the panel's model follows.
 * The model may lag behind the store, so steps wait for the result before going on. Counters on
 * the row models and on delegate creation show how little each change disturbs.
 */
#include <QAccessible>
#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "core_support.h"
#include "model_changes.h"
#include "panel_model.h"
#include "selectors.h"
#include "store.h"

using namespace pendra;
using support::press;

namespace {

// Held times are chosen for round shares: a has 3600 of 4800 s, so 75 %, and b has 1200, so 25 %.
// The 50 s of h must stay out of the sum, or a would fall to about 74 %.
TrackerState activeAndPaused()
{
    TrackerState s;
    s.requests = {support::request("a", 3600), support::request("b", 1200, "paused"),
                  support::request("h", 50, "historical")};
    return s;
}

}  // namespace

// Slots run in the order declared, and each builds its own fixture or controller, so beyond
// initTestCase none relies on what another left behind. A slot ending in _data fills the table for
// the slot it is named after, which then runs once per row.
class PanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. Buttons are later found by their accessible names, so
    // accessibility has to be on whether or not an assistive tool is running.
    void initTestCase() { QAccessible::setActive(true); }

    void content_data()
    {
        QTest::addColumn<QString>("statuses");  // of a and b; the historical one is never shown
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("pauseDisabled");
        QTest::addColumn<QString>("shares");
        QTest::newRow("one active") << "active paused" << false << "Loguje se" << false << "75 25";
        QTest::newRow("paused by the user") << "active paused !" << true << "Pozastaveno" << false << "75 25";
        // With no active request the content reports paused although the state's own pause flag is
        // unset, and the pause button is disabled. In the row above, the flag is set while a is
        // active, and the button stays enabled.
        QTest::newRow("nothing active") << "paused paused" << true << "Žádný aktivní požadavek" << true << "75 25";
        // Held times of zero leave nothing to divide by; both shares must come out as 0.
        QTest::newRow("total 0") << "zero" << false << "Loguje se" << false << "0 0";
    }
    void content()
    {
        QFETCH(QString, statuses);
        QFETCH(bool, paused);
        QFETCH(QString, label);
        QFETCH(bool, pauseDisabled);
        QFETCH(QString, shares);
        TrackerState s = activeAndPaused();
        // The statuses text is a set of markers, not parsed word by word: "paused paused" pauses
        // a, a final "!" sets the user's pause, and "zero" clears both held times. Anything else
        // leaves the state as built.
        if (statuses.startsWith("paused paused"))
            s.requests[0].status = "paused";
        if (statuses.endsWith("!"))
            s.paused = true;
        if (statuses == "zero")
            s.requests[0].held = s.requests[1].held = 0;
        const PanelContent c = panelContent(s, Settings{}, 0);
        QCOMPARE(c.paused, paused);
        QCOMPARE(c.statusLabel, label);
        QCOMPARE(c.pauseDisabled, pauseDisabled);
        QStringList got;
        for (const PanelRowTime& time : c.times)
            got << QString::number(time.share);
        QCOMPARE(got.join(' '), shares);
        QCOMPARE(c.rows.size(), std::size_t(2));
        // Row 1 is b, which is paused in every case of the table.
        QCOMPARE(c.rows[1].active, false);
    }

    void snoozeCountdown()
    {
        TrackerState s = activeAndPaused();
        QVERIFY(!panelContent(s, Settings{}, 1000).snoozeCountdown);
        // Times are in milliseconds: 125 000 ms is 125 s, shown as 2:05.
        s.snoozeUntil = 1000 + 125'000;
        QCOMPARE(panelContent(s, Settings{}, 1000).snoozeCountdown.value_or("none"), QString("2:05"));
        // The end is exclusive: at the very moment the snooze runs out there is no countdown,
        // rather than 0:00.
        QVERIFY(!panelContent(s, Settings{}, 1000 + 125'000).snoozeCountdown);
    }

    // Leaving hides the panel after the delay; coming back in time, or a pin, keeps it open.
    void hideDelayAndPin()
    {
        // The controller reaches the outside only through function members, so plain lambdas stand
        // for the setting, the hide command and the scheme question, and no window is needed.
        PanelController panel;
        int hides = 0;
        panel.hideDelaySetting = [] { return 50.0; };
        panel.hidePanel = [&] { ++hides; };
        panel.isSchemeRegistered = [] { return true; };

        panel.pointerLeft();
        QTRY_COMPARE(hides, 1);

        panel.pointerLeft();
        // 20 ms is within the 50 ms delay, so the pointer returns while the hide is still pending.
        // The 100 ms wait after it outlasts the delay, so a hide that was not cancelled would be
        // counted.
        QTest::qWait(20);
        panel.pointerEntered();
        QTest::qWait(100);
        QCOMPARE(hides, 1);

        panel.togglePin();
        panel.pointerLeft();
        QTest::qWait(100);
        QCOMPARE(hides, 1);
        panel.togglePin();  // unpinning starts nothing
        QTest::qWait(100);
        QCOMPARE(hides, 1);
        panel.pointerLeft();
        QTRY_COMPARE(hides, 2);

        panel.pointerLeft();
        panel.togglePin();  // pinning cancels the pending hide
        QTest::qWait(100);
        QCOMPARE(hides, 2);
        // The panel is still pinned here. Closing overrides the pin, hides at once without the
        // delay, and leaves the panel unpinned.
        panel.close();
        QCOMPARE(hides, 3);
        QVERIFY(!panel.pinned());
    }

    void theSchemeBanner()
    {
        support::AppFixture app;
        PanelController panel;
        // Captured by reference, as is the failure text below, so the test can change the replies
        // between calls.
        std::optional<bool> answer = false;
        panel.isSchemeRegistered = [&] { return answer; };
        QString failure = "xdg-mime skončil s chybou";
        // The callback is run before the command returns, so the error and the busy flag can be
        // checked right after registerScheme, with no waiting.
        panel.registerSchemeCommand = [&](std::function<void(const pendra::Result<>&)> done) {
            done(failure.isEmpty() ? pendra::Result<>() : pendra::Failure{failure});
        };
        panel.checkScheme();
        QCOMPARE(panel.schemeRegistered(), QVariant(false));
        panel.registerScheme();
        QCOMPARE(panel.schemeError(), failure);
        QVERIFY(!panel.schemeBusy());
        failure.clear();
        answer = true;
        panel.registerScheme();
        QCOMPARE(panel.schemeRegistered(), QVariant(true));
        QCOMPARE(panel.schemeError(), QString());
        answer = std::nullopt;  // a failed question counts as registered
        panel.checkScheme();
        QCOMPARE(panel.schemeRegistered(), QVariant(true));
    }

    // The panel driven as a user (or an accessibility tool) drives it: its buttons by their names.
    void buttonsByTheirNames()
    {
        support::AppFixture app;
        // The state has to be in storage before the store starts, since the load reads it from
        // there.
        app.storage.entries[STATE_KEY] = serializeState(activeAndPaused());
        QStringList commands;
        // The handlers only record the name. Nothing here acts on hide_panel, so the window can go
        // on being pressed after a button has asked to hide it.
        for (const char* name : {"hide_panel", "show_main", "is_url_scheme_registered"})
            app.desktop.on(name, [&commands, name] { commands << name; });
        QStringList events;
        QObject::connect(&app.bus, &EventBus::openDialog, [&events](pendra::WindowId id, const QString& requestId) {
            events << "open " + pendra::windowLabel(id) + (requestId.isEmpty() ? "" : " " + requestId);
        });
        app.store.start();
        app.store.awaitLoad();
        auto panel = app.window(pendra::WindowId::Panel);
        panel->show();
        QTRY_VERIFY(panel->width() >= 560);

        const auto statusOf = [&app](const char* id) {
            for (const TrackedRequest& r : app.store.state().requests)
                if (r.id == id)
                    return QString::fromStdString(r.status);
            return QString();
        };
        // The panel shows the store's rows again before the next press.
        auto* model = panel->findChild<PanelModel*>();
        QVERIFY(model);
        const support::ModelChanges all(model->rows()), active(model->activeRows()), paused(model->pausedRows());
        // Holds when all three models agree: the full list has these flags in this order, and the
        // active and paused lists have as many rows as the flags say. "paused active" thus needs
        // one row in each section.
        const auto shownAs = [model](const QString& flags) {
            QStringList shown;
            for (const ShownRequest& request : model->rows()->rows())
                shown << (request.row.active ? "active" : "paused");
            return shown.join(' ') == flags && model->activeRows()->rowCount() == flags.count("active") &&
                   model->pausedRows()->rowCount() == flags.count("paused");
        };
        // This starts b and pauses a. The rows keep their order a, b and only their flags swap.
        QVERIFY(press(panel.get(), "Spustit jen tento — pozastavit všechny ostatní aktivní"));
        QTRY_VERIFY(shownAs("paused active"));
        QCOMPARE(statusOf("b"), QString("active"));
        QVERIFY(press(panel.get(), "Spustit"));
        QTRY_VERIFY(shownAs("active active"));
        // Both requests are active now, so two buttons bear this name; index 1 is the one of b.
        QVERIFY(press(panel.get(), "Pozastavit", 1));
        QTRY_VERIFY(shownAs("active paused"));
        QCOMPARE(statusOf("b"), QString("paused"));
        QVERIFY(press(panel.get(), "Pauza"));
        QTRY_VERIFY(app.store.state().paused);
        // Waiting for the store alone is not enough: the next press looks for the name the button
        // bears once the panel itself shows the pause.
        QTRY_VERIFY(model->paused());
        QVERIFY(press(panel.get(), "Pokračovat"));
        QTRY_VERIFY(!app.store.state().paused);

        QVERIFY(press(panel.get(), "Hotovo"));
        QVERIFY(press(panel.get(), "Přidat požadavek"));
        QVERIFY(press(panel.get(), "Odeslat čas"));
        QVERIFY(press(panel.get(), "Rozbalit aplikaci"));
        // The first "Hotovo" belongs to a, so its id goes with the finish dialog. Expanding the
        // application opens no dialog and shows the main window instead.
        QTRY_COMPARE(events, QStringList({"open finish a", "open add", "open send"}));
        QCOMPARE(commands.filter("show_main").size(), 1);
        // One hide for each of the last four presses; starting, pausing and resuming leave the
        // panel open.
        QCOMPARE(commands.filter("hide_panel").size(), 4);
    }

    // A new list of rows keeps the rows that stay (their delegates live on) and tells views only
    // what changed.
    void rowsAreDiffedByKey_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("madeOrGone");  // inserts, removals and moves told
        QTest::newRow("the same") << "a b c"
                                  << "a b c" << 0;
        QTest::newRow("one added") << "a b"
                                   << "a b c" << 1;
        QTest::newRow("one added first") << "a b"
                                         << "c a b" << 1;
        // Neighbouring rows go in one step: b and c together count as 1.
        QTest::newRow("a run removed") << "a b c d"
                                       << "a d" << 1;
        QTest::newRow("moved") << "a b c"
                               << "c a b" << 1;
        // Three moves are enough for four rows: once d, c and b are in place, a is already last.
        QTest::newRow("reversed") << "a b c d"
                                  << "d c b a" << 3;
        // One removal of the whole old run and one insertion of the new.
        QTest::newRow("all new") << "a b"
                                 << "c d" << 2;
        QTest::newRow("emptied") << "a b"
                                 << "" << 1;
        // Keys need not be unique. The list must still end up right, here at the price of two
        // changes for one row less.
        QTest::newRow("a key twice") << "a a b"
                                     << "a b" << 2;
    }
    void rowsAreDiffedByKey()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, madeOrGone);
        const auto rows = [](const QString& keys) {
            std::vector<ShownRequest> list;
            // Skipping empty parts makes "" an empty list; otherwise it would give one row with an
            // empty key. The other fields follow from the key alone, so a row that is kept has
            // equal data and must report no data change.
            for (const QString& key : keys.split(' ', Qt::SkipEmptyParts))
                list.push_back({PanelRow{.id = key, .tno = "T" + key}, {}});
            return list;
        };
        RequestRows model;
        model.setRows(rows(before));
        // Attached after the first fill, so only the step from before to after is counted.
        support::ModelChanges changes(&model);
        model.setRows(rows(after));
        QStringList shown;
        for (int i = 0; i < model.rowCount(); ++i)
            shown << model.index(i).data(RequestRows::RequestIdRole).toString();
        QCOMPARE(shown.join(' '), after);
        QCOMPARE(changes.rowsMadeOrGone, madeOrGone);
        QCOMPARE(changes.dataChanges, 0);
    }

    // Every second the figures move; the rows stay and no delegate is made again, in the panel
    // and in the main window (whose share sliders may be held by the pointer). The panel's share
    // bar lies on whole pixels, so a fraction of a pixel more leaves it as drawn.
    void aTickMovesOnlyTheFigures()
    {
        support::AppFixture app;
        app.storage.entries[STATE_KEY] = serializeState(activeAndPaused());
        app.store.start();
        app.store.awaitLoad();
        QSignalSpy delegatesMade(this, &PanelTest::delegateMade);
        std::vector<std::unique_ptr<support::ModelChanges>> changes;
        std::vector<std::unique_ptr<QQuickWindow>> windows;
        int repeaters = 0;
        for (const pendra::WindowId id : {pendra::WindowId::Panel, pendra::WindowId::Main}) {
            windows.push_back(app.window(id));
            windows.back()->show();
            QTRY_VERIFY(windows.back()->isExposed());
            auto* model = windows.back()->findChild<PanelModel*>();
            QVERIFY(model);
            // Gives six counters, three per window, with the panel's full list first; the checks
            // on changes.front() and changes[0] rely on that order. The cast gives the braced list
            // the one element type that the loop must deduce.
            for (QAbstractItemModel* rows :
                 {static_cast<QAbstractItemModel*>(model->rows()), model->activeRows(), model->pausedRows()})
                changes.push_back(std::make_unique<support::ModelChanges>(rows));
            // Connected once the window is exposed, so delegates made while it was built are not
            // counted. The repeater is matched by class name and connected by signature because
            // its class has no public header; each connection that succeeds adds one.
            for (QQuickItem* repeater : support::itemsUnder(windows.back()->contentItem()))
                if (repeater->inherits("QQuickRepeater"))
                    repeaters +=
                        bool(connect(repeater, SIGNAL(itemAdded(int, QQuickItem*)), this, SIGNAL(delegateMade())));
        }
        app.store.dispatch("tick");  // the first one also starts today's day of the active request
        QTRY_VERIFY(changes.front()->dataChanges > 0);
        // Drops what the first tick reported, since starting a day changes more than the figures.
        for (const auto& change : changes)
            change->clear();
        const QList<QQuickItem*> panelItems = support::itemsUnder(windows.front()->contentItem());
        const auto bar = std::find_if(panelItems.begin(), panelItems.end(),
                                      [](QQuickItem* item) { return item->objectName() == "shareBar"; });
        QVERIFY(bar != panelItems.end());
        QQuickItem* shareBar = *bar;
        // Segments without width are left out, so only what is drawn gets compared.
        const auto segments = [shareBar] {
            QList<QRectF> shown;
            for (QQuickItem* segment : shareBar->childItems())
                if (segment->width() > 0)
                    shown << QRectF(segment->position(), segment->size());
            return shown;
        };
        const QList<QRectF> drawn = segments();
        QCOMPARE(drawn.size(), 2);
        // The two segments start at the left edge, meet without a gap and end at the right edge.
        QCOMPARE(drawn[0].left(), 0.0);
        QCOMPARE(drawn[0].right(), drawn[1].left());
        QCOMPARE(drawn[1].right(), shareBar->width());
        app.store.dispatch("tick");
        QTRY_VERIFY(changes.front()->dataChanges > 0);
        // If a goes from 3601 to 3602 s beside b's 1200, its share grows by about 0.005 percentage
        // points, or 0.03 px on a bar of 560 px. Whole-pixel edges stay where they were.
        QCOMPARE(segments(), drawn);
        const QSet<int> figures = {RequestRows::HeldRole,         RequestRows::HeldSecondsRole,
                                   RequestRows::ShareRole,        RequestRows::ShareStartRole,
                                   RequestRows::SharePercentRole, RequestRows::ShareTextRole};
        for (const auto& change : changes) {
            QCOMPARE(change->rowsMadeOrGone, 0);
            // Asks for a subset, so a model that reported nothing passes too; the check for
            // HeldRole after the loop makes sure that the panel's list did report.
            QVERIFY2(figures.contains(change->roles), qPrintable(QDebug::toString(change->roles)));
        }
        QVERIFY(changes[0]->roles.contains(RequestRows::HeldRole));
        QVERIFY(repeaters >= 4);  // the panel's bar and rows, the main window's two sections
        QCOMPARE(delegatesMade.size(), 0);
        // Pausing a request moves its row to the other section: made there, once.
        app.store.dispatch("pauseRow", {{"id", "a"}});
        QTRY_COMPARE(app.store.state().requests[0].status, std::string("paused"));
        // Shows that the zero above means something: the same connections do report a delegate
        // once a row changes section.
        QTRY_VERIFY(delegatesMade.size() > 0);
    }

    // Hidden, the panel follows which requests it lists and how, so that it comes up at its size,
    // but not the figures of each second; shown, it reads the figures of the moment.
    void aHiddenPanelSkipsOnlyTheFigures()
    {
        support::AppFixture app;
        app.storage.entries[STATE_KEY] = serializeState(activeAndPaused());
        app.store.start();
        app.store.awaitLoad();
        auto panel = app.window(pendra::WindowId::Panel);
        auto* model = panel->findChild<PanelModel*>();
        QVERIFY(model);
        QVERIFY(!model->shown());
        QSignalSpy stateChanged(&app.store, &Store::changed);
        app.store.dispatch("tick");  // also starts today's day of the active request: a row changes
        // Each tick is awaited through the store's signal, as the hidden panel may give no sign of
        // its own to wait for.
        QTRY_COMPARE(stateChanged.size(), 1);
        const auto heldOfA = [model] { return model->rows()->rows().front().time.heldSeconds; };
        // A row changed, so the hidden model read everything again, figures included. This is the
        // starting point for the next tick, which changes figures only.
        QCOMPARE(heldOfA(), app.store.state().requests[0].held);
        const support::ModelChanges changes(model->rows());
        const QString shownTotal = model->total();
        const double shownHeld = heldOfA();
        app.store.dispatch("tick");
        QTRY_COMPARE(stateChanged.size(), 2);
        // The store has to have moved on, or the unchanged figures below would prove nothing.
        QVERIFY(app.store.state().requests[0].held > shownHeld);
        QCOMPARE(heldOfA(), shownHeld);
        QCOMPARE(model->total(), shownTotal);
        QCOMPARE(changes.dataChanges, 0);

        panel->show();
        QTRY_VERIFY(model->shown());
        // No tick comes in between: showing the panel is itself what brings the skipped figures up
        // to date.
        QCOMPARE(heldOfA(), app.store.state().requests[0].held);
        QCOMPARE(model->total(), QString::fromStdString(formatClock(totalHeld(app.store.state()))));

        panel->hide();
        QTRY_VERIFY(!model->shown());
        app.store.dispatch("pauseRow", {{"id", "a"}});
        // A change of status gets through while hidden, so a joins b in the paused section.
        QTRY_VERIFY(!model->rows()->rows().front().row.active);
        QCOMPARE(model->pausedRows()->rowCount(), 2);
    }

signals:
    // Relays the repeaters' itemAdded signals, so that one spy counts the delegates of both
    // windows.
    void delegateMade();
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below for the slots and the signal to link.
QTEST_MAIN(PanelTest)
#include "tst_panel.moc"
