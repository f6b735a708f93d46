#include <QtTest/QtTest>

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

    // Pausing brings the frame over the whole work area, passing every click through; resuming takes it away.
    void pauseAndResume()
    {
        support::AppFixture app;
        TrackerState s;
        s.requests = {support::request("a", 60)};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        auto alert = app.window(pendra::WindowId::Alert);
        QVERIFY(!alert->isVisible());

        app.store.dispatch("togglePause");
        QTest::qWait(100);
        QVERIFY(!alert->isVisible());
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(alert->flags().testFlag(Qt::WindowTransparentForInput));

        app.store.dispatch("togglePause");
        QTRY_VERIFY(!alert->isVisible());
    }
};

QTEST_MAIN(AlertTest)
#include "tst_alert.moc"
