/*
 * Checks the arithmetic that puts windows on displays: rounding between logical and physical
 * pixels, work areas, edge bands, centring, and saving and restoring the main window. The
 * functions under test take plain rectangles, scales and strings and return values, so the
 * expected numbers can be worked out by hand and no window is made. Qt Test pairs a slot with the
 * one of the same name ending in _data: that one fills a table, and the slot then runs once for
 * each row and fetches the cells by column name.
 */
#include <QtTest/QtTest>

#include "pixels.h"
#include "placement.h"

using namespace pendra::placement;
using namespace pendra::pixels;

// Lets Geometry be stored in a QVariant, which is how a test table keeps its cells. The macro has
// to stand at global scope.
Q_DECLARE_METATYPE(Geometry)

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    // Sizes are rounded up twice: 300.4 becomes 301 logical px, then 301 × 1.25 = 376.25 becomes
    // 377 physical px, where 300.4 × 1.25 = 375.5 would give 376. A half in the centred x goes up
    // as well: (1440 − 301) / 2 = 569.5 gives 570.
    void edge_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("reported");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<Geometry>("expected");
        // The content is 300.4 × 18 logical px, rounded up to 301 × 18.
        QTest::newRow("scale 1 top") << 1.0 << QRect(0, 0, 1440, 900) << QRect(0, 30, 1440, 870) << false
                                     << Geometry{{570, 30}, {301, 18}};
        // The bottom edge is that of the work area, not of the display: 30 + 840 − 18 = 852.
        QTest::newRow("scale 1 bottom") << 1.0 << QRect(0, 0, 1440, 900) << QRect(0, 30, 1440, 840) << true
                                        << Geometry{{570, 852}, {301, 18}};
        // The display's own origin is added: 1440 + (1920 − 377) / 2 = 2211.5, so x is 2212.
        QTest::newRow("scale 1.25") << 1.25 << QRect(1440, 0, 1920, 1080) << QRect(1440, 0, 1920, 1040) << false
                                    << Geometry{{2212, 0}, {377, 23}};
        QTest::newRow("scale 2 bottom") << 2.0 << QRect(0, 0, 2880, 1800) << QRect(0, 0, 2880, 1760) << true
                                        << Geometry{{1139, 1724}, {602, 36}};
        QTest::newRow("zero work area uses the bounds")
            << 1.0 << QRect(100, 50, 1000, 700) << QRect(0, 0, 0, 0) << true << Geometry{{450, 732}, {301, 18}};
        // One zero side is enough to fall back: x = (1000 − 301) / 2 = 349.5, rounded to 350, can
        // come only from the bounds' width.
        QTest::newRow("zero width only") << 1.0 << QRect(0, 0, 1000, 700) << QRect(0, 0, 0, 500) << false
                                         << Geometry{{350, 0}, {301, 18}};
    }
    void edge()
    {
        QFETCH(double, scale);
        QFETCH(QRect, bounds);
        QFETCH(QRect, reported);
        QFETCH(bool, bottom);
        QFETCH(Geometry, expected);
        const pendra::placement::Display display{"DP-1", scale, bounds};
        const Geometry g = edgePlacement({300.4, 18}, display, effectiveWorkArea(display, reported), bottom);
        QCOMPARE(g.position, expected.position);
        QCOMPARE(g.size, expected.size);
    }

    // The alert's four windows tile the band inside the work area: the top and bottom ones span
    // its width, the sides the height between them; a work area narrower than two bands is split.
    void alertEdges_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("band");
        QTest::addColumn<QList<QRect>>("edges");  // top, right, bottom, left
        // The corners belong to the top and bottom bands, so nothing overlaps: the sides start at
        // 40 + 77 = 117 and are 1040 − 2 × 77 = 886 high.
        QTest::newRow("below a top panel")
            << QRect(0, 40, 1920, 1040) << 77
            << QList<QRect>{{0, 40, 1920, 77}, {1843, 117, 77, 886}, {0, 1003, 1920, 77}, {0, 117, 77, 886}};
        QTest::newRow("second display, frame only")
            << QRect(1920, 0, 1280, 1024) << 7
            << QList<QRect>{{1920, 0, 1280, 7}, {3193, 7, 7, 1010}, {1920, 1017, 1280, 7}, {1920, 7, 7, 1010}};
        // The band is limited per axis: half of 120 gives 60 for top and bottom, half of 100 gives
        // 50 for the sides. Top and bottom use up the height, which leaves the sides 0 high
        // instead of negative.
        QTest::newRow("smaller than two bands")
            << QRect(0, 0, 100, 120) << 77
            << QList<QRect>{{0, 0, 100, 60}, {50, 60, 50, 0}, {0, 60, 100, 60}, {0, 60, 50, 0}};
    }
    void alertEdges()
    {
        QFETCH(QRect, area);
        QFETCH(int, band);
        QFETCH(QList<QRect>, edges);
        // Must keep the order in which the edges column lists its rectangles, as both are read
        // with the same index.
        const Edge order[] = {Edge::Top, Edge::Right, Edge::Bottom, Edge::Left};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(edgeBand(area, order[i], band), edges[i]);
    }

    // The zone reaches 4 logical px past the time group on both sides and is at least 40 wide: x =
    // 500 + 12 − 4 = 508, and 30 + 8 = 38 is raised to 40.
    void hotspot_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<Geometry>("expected");
        // Strip at (500, 0), 400 × 24 physical; time group 12 logical px from its left, 30 wide.
        QTest::newRow("scale 1 time only") << 1.0 << false << false << Geometry{{508, 0}, {40, 3}};
        // The strip is already physical, so only the offset and the zone's size are scaled: 8 ×
        // 1.25 = 10, 40 × 1.25 = 50, and 3 × 1.25 = 3.75 goes up to 4.
        QTest::newRow("scale 1.25") << 1.25 << false << false << Geometry{{510, 0}, {50, 4}};
        // The minimum scales too: 38 × 2 = 76 stays below 40 × 2 = 80.
        QTest::newRow("scale 2 at least 80 wide") << 2.0 << false << false << Geometry{{516, 0}, {80, 6}};
        QTest::newRow("full width") << 1.0 << true << false << Geometry{{500, 0}, {400, 3}};
        QTest::newRow("bottom edge") << 1.0 << true << true << Geometry{{500, 21}, {400, 3}};
    }
    void hotspot()
    {
        QFETCH(double, scale);
        QFETCH(bool, fullWidth);
        QFETCH(bool, bottom);
        QFETCH(Geometry, expected);
        const Geometry g = hotspotPlacement(scale, QRect(500, 0, 400, 24), 12, 30, fullWidth, bottom);
        QCOMPARE(g.position, expected.position);
        QCOMPARE(g.size, expected.size);
        // A group above the minimum keeps its own width plus the margins: 100 + 2 × 4 = 108.
        const Geometry wide = hotspotPlacement(1, QRect(500, 0, 400, 24), 12, 100, false, false);
        QCOMPARE(wide.size, QSize(108, 3));
    }

    void centred()
    {
        const Geometry g = centredPlacement({480, 420.2}, {"HDMI-1", 1, QRect(1440, 0, 1280, 1024)});
        // The height is rounded up before centring: (1024 − 421) / 2 = 301.5, so y is 302.
        QCOMPARE(g.position, QPoint(1840, 302));
        QCOMPARE(g.size, QSize(480, 421));
        QCOMPARE(centredPlacement({480, 420}, {"", 2, QRect(0, 0, 2880, 1800)}).size, QSize(960, 840));
    }

    void chosen()
    {
        const std::vector<pendra::placement::Display> displays = {{"DP-1", 1, QRect(0, 0, 1440, 900)},
                                                                  {"HDMI-1", 1, QRect(1440, 0, 1280, 1024)}};
        QCOMPARE(chosenDisplay(displays, 0, QString("HDMI-1"))->name, QString("HDMI-1"));
        QCOMPARE(chosenDisplay(displays, 0, QString("gone"))->name, QString("DP-1"));  // not connected: primary
        QCOMPARE(chosenDisplay(displays, 1, std::nullopt)->name, QString("HDMI-1"));
        // With no displays there is not even a primary one to fall back on, so the result is empty
        // and must be tested before use.
        QVERIFY(!chosenDisplay({}, -1, QString("DP-1")));
        // The probe is the origin plus half the size, 1440 + 640 = 2080; QRect::center() would
        // give 2079, because its right edge is x + width − 1.
        QCOMPARE(workAreaProbe(displays[1]), QPoint(2080, 512));
    }

    void screenCoordinates()
    {
        QCOMPARE(physicalRect(QRect(0, 24, 1536, 840), QRect(0, 0, 1536, 864), 1.25), QRect(0, 30, 1920, 1050));
        // Only the distance from the screen's origin is scaled. The origin, 2880, is the same in
        // both systems, so x does not become 5760.
        QCOMPARE(physicalRect(QRect(2880, 0, 1280, 700), QRect(2880, 0, 1280, 720), 2), QRect(2880, 0, 2560, 1400));
        QCOMPARE(logicalRect(QRect(2890, 20, 603, 36), QRect(2880, 0, 1280, 720), 2), QRect(2885, 10, 302, 18));
        // Qt rounds logical × scale: the logical size must give back the physical one, not one more.
        const QRect screen(0, 0, 1536, 864);
        // 1918 / 1.25 = 1534.4: rounding up to 1535 would scale back to 1918.75, shown as 1919,
        // one pixel too many.
        QCOMPARE(logicalRect(QRect(0, 0, 1918, 19), screen, 1.25).size(),
                 QSize(1534, 15));  // 1917.5 → 1918, 18.75 → 19
        QCOMPARE(logicalRect(QRect(0, 0, 50, 4), screen, 1.25).size(), QSize(40, 3));
        QCOMPARE(logicalRect(QRect(0, 0, 23, 5), screen, 1.5).size(), QSize(15, 3));  // 22.5 → 23, 4.5 → 5
    }

    void mainGeometry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("restored");  // empty: nothing restored
        QTest::newRow("as saved") << R"({"x":10,"y":20,"w":1000,"h":700})" << QRect(10, 20, 1000, 700);
        QTest::newRow("too small") << R"({"x":10,"y":20,"w":300,"h":200})" << QRect(10, 20, 560, 420);
        QTest::newRow("no size") << R"({"x":-5,"y":0})" << QRect(-5, 0, 900, 640);
        // A size of zero counts as missing and gives the default 900 × 640, whereas a small
        // positive one is raised to the minimum of 560 × 420.
        QTest::newRow("zero size") << R"({"x":1,"y":2,"w":0,"h":0})" << QRect(1, 2, 900, 640);
        QTest::newRow("x not a number") << R"({"x":"1","y":2})" << QRect();
        QTest::newRow("not JSON") << "{" << QRect();
        QTest::newRow("not an object") << "[1,2]" << QRect();
    }
    void mainGeometry()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, restored);
        const auto g = restoredMainGeometry(stored.toStdString());
        // An empty optional is turned into a null QRect, so that one column can express both
        // outcomes.
        QCOMPARE(g ? QRect(g->position, g->size) : QRect(), restored);
    }

    // Where the main window shows up: as saved while a display shows it, otherwise moved into the
    // nearest work area, and never larger than it.
    void mainGeometryShown_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("shown");
        // Two displays side by side, with a panel along the top of the left one.
        QTest::newRow("on the left display") << QRect(100, 100, 900, 640) << QRect(100, 100, 900, 640);
        QTest::newRow("across both") << QRect(1500, 100, 900, 640) << QRect(1500, 100, 900, 640);
        QTest::newRow("half off the screen") << QRect(-400, 100, 900, 640) << QRect(-400, 100, 900, 640);
        QTest::newRow("mostly off the screen") << QRect(-800, 100, 900, 640) << QRect(0, 100, 900, 640);
        // The nearest area is the right one, and the window is pushed in until its right edge
        // fits: 1920 + 1280 − 900 = 2300.
        QTest::newRow("where a removed display was") << QRect(3300, 150, 900, 640) << QRect(2300, 150, 900, 640);
        QTest::newRow("below every display") << QRect(200, 1500, 900, 640) << QRect(200, 440, 900, 640);
        // The height is cut to 1050 before the window is moved, so y lands on the area's top, 30;
        // x was fine and stays.
        QTest::newRow("taller than the work area") << QRect(100, 0, 900, 1200) << QRect(100, 30, 900, 1050);
    }
    void mainGeometryShown()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, shown);
        const std::vector<QRect> areas = {QRect(0, 30, 1920, 1050), QRect(1920, 0, 1280, 1024)};
        const LogicalGeometry g = shownMainGeometry({saved.topLeft(), saved.size()}, areas);
        QCOMPARE(QRect(g.position, g.size), shown);
        // With no known work area there is nothing to move into, so the saved geometry comes back
        // unchanged.
        QCOMPARE(shownMainGeometry({saved.topLeft(), saved.size()}, {}),
                 (LogicalGeometry{saved.topLeft(), saved.size()}));
    }

    void mainGeometryReset()
    {
        // Centred in the work area at the default size: 1440 + (1280 − 900) / 2 = 1630 and (1024 −
        // 640) / 2 = 192.
        QCOMPARE(resetMainGeometry(QRect(1440, 0, 1280, 1024)), (LogicalGeometry{{1630, 192}, {900, 640}}));
        QCOMPARE(resetMainGeometry(QRect(0, 0, 1440, 900)), (LogicalGeometry{{270, 130}, {900, 640}}));
        // A 1080p display at scale 2 with a panel along its top: the window fits below it.
        QCOMPARE(resetMainGeometry(QRect(0, 15, 960, 525)), (LogicalGeometry{{30, 15}, {900, 525}}));
        // Below the minimum size only where the work area is smaller (a small screen at scale 2).
        QCOMPARE(resetMainGeometry(QRect(0, 0, 683, 384)), (LogicalGeometry{{0, 0}, {683, 384}}));
        // The comparison is on the exact text, so key order and the lack of spaces count.
        QCOMPARE(mainGeometryText({{1, 2}, {900, 640}}), std::string(R"({"x":1,"y":2,"w":900,"h":640})"));
    }
};

// The guiless main starts only a QCoreApplication, which is enough for value types such as QRect
// and needs no display.
QTEST_GUILESS_MAIN(PlacementTest)
#include "tst_placement.moc"
