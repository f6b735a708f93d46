#include <QtTest/QtTest>
#include <algorithm>
#include <numeric>

#include "alert_controller.h"
#include "app_fixture.h"
#include "core_support.h"

using namespace pendra;

class AlertTest : public QObject {
    Q_OBJECT
private slots:
    // Shown 350 ms after it becomes due; a resume within those 350 ms shows nothing; hidden at once.
    void showDelay()
    {
        AlertController alert;
        bool due = false;
        int shows = 0;
        int hides = 0;
        alert.isDue = [&] { return due; };
        alert.coverAndShow = [&] { ++shows; };
        alert.hide = [&] { ++hides; };

        due = true;
        alert.refresh();
        QTest::qWait(200);
        QCOMPARE(shows, 0);
        due = false;
        alert.refresh();
        QTest::qWait(300);
        QCOMPARE(shows, 0);
        QCOMPARE(hides, 1);

        due = true;
        alert.refresh();
        QTRY_COMPARE(shows, 1);
        alert.refresh();  // still due: nothing more
        due = false;
        alert.refresh();
        QCOMPARE(hides, 2);
        QCOMPARE(shows, 1);
    }

    // Before the state has loaded nothing is known to be unlogged: no frame, also after its delay;
    // from a loaded state with nothing active, the frame.
    void onlyFromTheLoadedState()
    {
        support::AppFixture app;
        auto alert = app.window(pendra::WindowId::Alert);
        QTest::qWait(ALERT_SHOW_DELAY_MS + 200);
        QVERIFY(!alert->isVisible());
        app.store.start();
        app.store.awaitLoad();
        QTRY_VERIFY(alert->isVisible());
    }

    // Pausing brings the frame round the whole work area, four windows along its edges that tile
    // the band and pass every click through; resuming takes it away.
    void pauseAndResume()
    {
        support::AppFixture app;
        TrackerState s;
        s.requests = {support::request("a", 60)};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        std::vector<std::unique_ptr<QQuickWindow>> edges;
        for (const WindowId id : {WindowId::Alert, WindowId::AlertRight, WindowId::AlertBottom, WindowId::AlertLeft})
            edges.push_back(app.window(id));
        const auto shown = [&edges](bool visible) {
            return std::all_of(edges.begin(), edges.end(),
                               [visible](const auto& w) { return w->isVisible() == visible; });
        };
        QVERIFY(shown(false));

        app.store.dispatch("togglePause");
        QTest::qWait(100);
        QVERIFY(shown(false));
        QTRY_VERIFY(shown(true));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRegion band;
        int area = 0;
        for (const auto& w : edges) {
            QVERIFY(w->flags().testFlag(Qt::WindowTransparentForInput));
            band += w->geometry();
            area += w->width() * w->height();
        }
        QCOMPARE(band.boundingRect(), screen);
        QVERIFY(!band.contains(screen.center()));
        QCOMPARE(area, int(std::accumulate(band.begin(), band.end(), 0,
                                           [](int n, const QRect& r) { return n + r.width() * r.height(); })));

        app.store.dispatch("togglePause");
        QTRY_VERIFY(shown(false));
    }
};

QTEST_MAIN(AlertTest)
#include "tst_alert.moc"
