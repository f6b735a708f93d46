/*
 * Follows the strip from its content to its window and the hotspot zone beside it. Content is
 * built from a tracker state and settings by a pure function, checked for times, tooltips, rows
 * and text length. One test then runs the real strip and hotspot windows on a stored state, and
 * another reads the theme through a small QML object. The hotspot controller is tested without any
 * window, through callbacks that stand for the clock, the pointer and the panel.
 */
#include <QQuickItem>
#include <QtTest/QtTest>

#include "app_fixture.h"
#include "core_support.h"
#include "model_changes.h"
#include "hotspot_controller.h"
#include "shown_text.h"
#include "strip_model.h"

using namespace pendra;

namespace {

// The held times add up to 3600 + 60 + 5 = 3665 s, or 1:01:05, and to 3605 s, or 1:00:05, without
// the paused request. The third has neither project nor description, which exercises the row with
// no text.
TrackerState twoActiveOnePaused()
{
    TrackerState s;
    s.requests = {support::request("a", 3600), support::request("b", 60, "paused"), support::request("c", 5)};
    s.requests[2].project = "";
    s.requests[2].desc = "";
    return s;
}

// Joins colour and text of the rows into one string, so a single comparison covers their number,
// order and content.
QString rowsText(const StripContent& content)
{
    QStringList rows;
    for (const StripRow& row : content.rows)
        rows << row.color + " " + row.text;
    return rows.join(" / ");
}

}  // namespace

class StripTest : public QObject {
    Q_OBJECT
private slots:
    void content_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("rows");
        // The paused request has no row. The trailing space belongs to the last one: its text is
        // empty, but the separator after the colour stays.
        const QString rows = "#3ddc84 Projekt a | Požadavek a / #ff7a3c ";
        QTest::newRow("total") << false << "total"
                               << "1:01:05"
                               << "Celkem nezalogováno · jen aktivní 1:00:05" << false << rows;
        QTest::newRow("active") << false << "active"
                                << "1:00:05"
                                << "Jen aktivní požadavky · celkem nezalogováno 1:01:05" << false << rows;
        // A global pause only sets the stopped flag; times and rows stay as they were, unlike when
        // no request is active.
        QTest::newRow("paused keeps the list") << true << "total"
                                               << "1:01:05"
                                               << "Celkem nezalogováno · jen aktivní 1:00:05" << true << rows;
    }
    void content()
    {
        QFETCH(bool, paused);
        QFETCH(QString, scope);
        QFETCH(QString, time);
        QFETCH(QString, tooltip);
        QFETCH(bool, stopped);
        QFETCH(QString, rows);
        TrackerState s = twoActiveOnePaused();
        s.paused = paused;
        Settings settings;
        settings.stripTimeScope = scope.toStdString();
        const StripContent c = stripContent(s, settings);
        QCOMPARE(c.time, time);
        QCOMPARE(c.timeTooltip, tooltip);
        QCOMPARE(c.stopped, stopped);
        QCOMPARE(rowsText(c), rows);
    }

    // A pasted description of megabytes is cut to what a view can show, never inside a character.
    void longTextsAreCut()
    {
        TrackerState s = twoActiveOnePaused();
        s.requests[0].desc = std::string(5'000'000, 'x');
        // The letters after the x's take two bytes each in UTF-8, so a cut by bytes would split
        // one. Counted in characters, the first still fits and the second is dropped.
        s.requests[2].desc = std::string(MAX_SHOWN_CHARS - 1, 'x') + "čš";
        const StripContent c = stripContent(s, Settings{});
        // The limit applies to the description alone; the project in front comes on top of it.
        QCOMPARE(c.rows[0].text, "Projekt a | " + QString(MAX_SHOWN_CHARS, 'x') + "…");
        // Row 1 is the third request, as the paused one between them makes no row.
        QCOMPARE(c.rows[1].text, QString(MAX_SHOWN_CHARS - 1, 'x') + "č…");
        // Two characters with a limit of two fit exactly, so no ellipsis is added, even though
        // they are four bytes.
        QCOMPARE(shownText("čš", 2), QString("čš"));
    }

    void nothingActive()
    {
        TrackerState s = twoActiveOnePaused();
        s.requests[0].status = "paused";
        s.requests[2].status = "paused";
        const StripContent c = stripContent(s, Settings{});
        QVERIFY(c.stopped);
        QVERIFY(c.rows.empty());
        QCOMPARE(c.time, QString("1:01:05"));  // the paused requests' total
    }

    void viewShowsTheStore()
    {
        support::AppFixture app;
        app.storage.entries[STATE_KEY] = serializeState(twoActiveOnePaused());
        app.store.start();
        auto strip = app.window(pendra::WindowId::Strip);
        auto hotspot = app.window(pendra::WindowId::Hotspot);
        strip->show();
        auto* time = strip->findChild<QQuickItem*>("time");
        QVERIFY(time);
        QTRY_COMPARE(time->property("text").toString(), QString("1:01:05"));
        auto* model = strip->findChild<StripModel*>();
        QVERIFY(model);
        // Attached after the first content has arrived, so only the tick below is recorded.
        support::ModelChanges rows(model->rows());
        app.store.dispatch("tick");
        // The total is expected to grow by one second, although two requests are active.
        QTRY_COMPARE(time->property("text").toString(), QString("1:01:06"));
        QCOMPARE(rows.rowsMadeOrGone + rows.dataChanges, 0);  // a tick changes the time, not the rows
        // The strip window follows its content and sits centred at the top of the primary display.
        QTRY_VERIFY(strip->width() > 100 && strip->width() < 760);
        // Integer form of half the free space rounded up: a width of 301 gives 1140 / 2 = 570, a
        // width of 302 gives 1139 / 2 = 569.
        QTRY_COMPARE(strip->x(), (1440 - strip->width() + 1) / 2);
        QCOMPARE(strip->y(), 0);
        QTRY_COMPARE(hotspot->height(), 3);
        QVERIFY(hotspot->width() >= 40);
    }

    void themeFollowsTheSettings()
    {
        support::AppFixture app;
        auto desk = app.previewWindow();
        QQmlComponent probe(&app.engine);
        // The theme lives in QML, so a tiny object binds to its colours and makes them readable as
        // properties here.
        probe.setData(
            "import QtQuick; import Pendra; QtObject { property color accent: Theme.accent;"
            " property color surfaceSolid: Theme.surfaceSolid }",
            QUrl());
        std::unique_ptr<QObject> theme(probe.create());
        QVERIFY2(theme, qPrintable(probe.errorString()));
        QCOMPARE(theme->property("accent").value<QColor>(), QColor("#ffd23c"));
        // No waiting is needed afterwards: the bindings are expected to be up to date as soon as
        // update returns.
        app.settings.update({{"theme", "light"}});
        QCOMPARE(theme->property("accent").value<QColor>(), QColor("#e6a700"));
        QCOMPARE(theme->property("surfaceSolid").value<QColor>(), QColor("#ffffff"));
    }

    void hotspotWithoutDelayOpensAtMostEvery120ms()
    {
        HotspotController hotspot;
        qint64 now = 1000;
        int shown = 0;
        // A hand-driven clock makes the spacing exact and the test independent of real time.
        hotspot.clockMs = [&] { return now; };
        hotspot.showPanel = [&] { ++shown; };
        hotspot.pointerEntered();
        for (int step = 0; step < 10; ++step) {
            now += 30;
            hotspot.pointerMoved();
        }
        // The moves run from 1030 to 1300 in steps of 30; the next opening would be due at 1360.
        QCOMPARE(shown, 3);  // at 1000, 1120 and 1240
    }

    void hotspotWithDelay()
    {
        HotspotController hotspot;
        int shown = 0;
        bool inside = true;
        hotspot.showPanel = [&] { ++shown; };
        hotspot.pointerInside = [&] { return inside; };
        hotspot.setDelayMs(100);

        hotspot.pointerEntered();
        hotspot.pointerMoved();
        QTRY_COMPARE(shown, 1);
        // Longer than the delay of 100 ms, so a second timer started by the move would have fired
        // by now.
        QTest::qWait(150);
        QCOMPARE(shown, 1);  // one timer for the whole rest

        hotspot.pointerEntered();
        hotspot.pointerLeft();  // left within the delay
        QTest::qWait(150);
        QCOMPARE(shown, 1);

        // The callback is asked when the delay runs out, so a pointer that has gone unnoticed does
        // not open the panel.
        inside = false;  // left without a leave event
        hotspot.pointerEntered();
        QTest::qWait(150);
        QCOMPARE(shown, 1);
    }
};

QTEST_MAIN(StripTest)
#include "tst_strip.moc"
