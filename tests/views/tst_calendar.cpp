/*
 * Checks the day calendar in three layers. The grid, status and click tests call `calendarCells`,
 * `calendarStatus` and `dayClick` directly, with 10 June 2026 passed in as today, so their results
 * do not depend on the clock. `overTheStore` then drives `DayCalendarModel` against a running
 * store, and `theViewByItsNames` presses the QML view through its accessible names. The last two
 * take today from the clock, and both save a state, start the store and wait for the load before
 * they touch the calendar.
 */
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "model_changes.h"
#include "calendar_model.h"
#include "core_support.h"
#include "time_helpers.h"

using namespace pendra;

namespace {

// Builds request "a" with `held` seconds spread over exactly the given dates, each of weight 1, so
// the days get equal shares: 36,000 s over two dates is 18,000 s each.
TrackedRequest withDays(double held, std::vector<std::string> dates)
{
    TrackedRequest r = support::request("a", held);
    // Whatever days `support::request` put there would take a share of the time and upset the day
    // counts.
    r.days.clear();
    for (std::string& date : dates)
        r.days.push_back({std::move(date), 1});
    return r;
}

}  // namespace

class CalendarTest : public QObject {
    Q_OBJECT
private slots:
    // Six weeks from the Monday on or before the 1st; days after today are the future.
    void grid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("outsideBefore");  // cells of the month before
        // 1 June is itself the Monday, so no cell comes before it, and 41 days later the 42nd cell
        // is 12 July.
        QTest::newRow("starts on a Monday") << 2026 << 6 << "2026-06-01"
                                            << "2026-07-12" << 0;
        // The other extreme: 1 February is the last day of its week, so 26 to 31 January fill six
        // cells before it.
        QTest::newRow("starts on a Sunday") << 2026 << 2 << "2026-01-26"
                                            << "2026-03-08" << 6;
        QTest::newRow("across the year") << 2027 << 1 << "2026-12-28"
                                         << "2027-02-07" << 4;
        // 1 February 2028 is a Tuesday. With 29 days in the month the last cell is 12 March; 28
        // would make it the 13th.
        QTest::newRow("a leap February") << 2028 << 2 << "2028-01-31"
                                         << "2028-03-12" << 1;
    }
    void grid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, outsideBefore);
        // The first visible date is the chosen one, so the check of `front().chosen` also covers
        // cells of a neighbouring month, as in every row but the first.
        const auto cells = calendarCells(year, month, withDays(0, {first.toStdString()}), "2026-06-10");
        QCOMPARE(cells.size(), std::size_t(42));
        QCOMPARE(QString::fromStdString(cells.front().date), first);
        QCOMPARE(QString::fromStdString(cells.back().date), last);
        QVERIFY(cells.front().chosen);
        for (int i = 0; i < outsideBefore; ++i)
            QVERIFY(!cells[std::size_t(i)].inMonth);
        // The cell right after the leading ones must be the 1st. Together with the loop this pins
        // the border between the months from both sides.
        QVERIFY(cells[std::size_t(outsideBefore)].inMonth);
        QCOMPARE(cells[std::size_t(outsideBefore)].day, 1);
        // Dates are written year, month, day with leading zeros, so comparing the strings compares
        // the days. Today itself does not count as future.
        for (const CalendarCell& cell : cells)
            QCOMPARE(cell.future, cell.date > "2026-06-10");
    }

    // The seconds each day would receive, the red above 8 h and 1 s, and the status line.
    void amountsAndStatus_data()
    {
        QTest::addColumn<double>("held");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("redDay");
        QTest::newRow("10 h on one day") << 36'000.0 << QStringList{"2026-06-08"} << false
                                         << "Některý den přesahuje 8 h — přidej další den" << true << true;
        QTest::newRow("10 h on two days")
            << 36'000.0 << QStringList{"2026-06-08", "2026-06-09"} << false << "Nejvíce 5h za den" << false << false;
        // The limit is inclusive: 28,800 s on a day is still reported as an ordinary amount,
        // without danger.
        QTest::newRow("exactly 8 h") << 28'800.0 << QStringList{"2026-06-08"} << false << "Nejvíce 8h za den" << false
                                     << false;
        // The same 10 h day as in the first row, but the warning's text takes the place of the one
        // about the exceeded day.
        QTest::newRow("the refused click")
            << 36'000.0 << QStringList{"2026-06-08"} << true << "Musí zůstat aspoň jeden den" << true << true;
    }
    void amountsAndStatus()
    {
        QFETCH(double, held);
        QFETCH(QStringList, days);
        QFETCH(bool, warning);
        QFETCH(QString, status);
        QFETCH(bool, danger);
        QFETCH(bool, redDay);
        std::vector<std::string> dates;
        for (const QString& day : days)
            dates.push_back(day.toStdString());
        const TrackedRequest r = withDays(held, dates);
        const CalendarStatus shown = calendarStatus(r, warning);
        QCOMPARE(shown.text, status);
        QCOMPARE(shown.danger, danger);
        const auto cells = calendarCells(2026, 6, r, "2026-06-10");
        // 8 June is in each row and inside the June grid, so the iterator can be used without a
        // check against `end()`.
        const auto day =
            std::find_if(cells.begin(), cells.end(), [](const CalendarCell& c) { return c.date == "2026-06-08"; });
        // With equal weights a day's share is the total divided by the number of days: 36,000 s
        // over two days gives 18,000 s, the 5 h of the status line.
        QCOMPARE(day->seconds, held / double(days.size()));
        QCOMPARE(day->seconds > DAY_CAP_SECONDS + 1, redDay);
    }

    void clicks_data()
    {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("result");
        QTest::newRow("a future day") << QStringList{"2026-06-08"} << "2026-06-11" << int(DayClick::Ignored);
        // Taking away the last chosen day would leave the time with nowhere to go, so this click
        // warns instead of toggling.
        QTest::newRow("the only day") << QStringList{"2026-06-08"} << "2026-06-08" << int(DayClick::Warn);
        QTest::newRow("one of two") << QStringList{"2026-06-08", "2026-06-09"} << "2026-06-08" << int(DayClick::Toggle);
        // The clicked day is today, the latest one that can still be chosen; the first row's 11
        // June is one day too late.
        QTest::newRow("a new day") << QStringList{"2026-06-08"} << "2026-06-10" << int(DayClick::Toggle);
        // A cell outside June behaves like the others: only days after today are ignored.
        QTest::newRow("the month before") << QStringList{"2026-06-08"} << "2026-05-30" << int(DayClick::Toggle);
    }
    void clicks()
    {
        QFETCH(QStringList, days);
        QFETCH(QString, clicked);
        QFETCH(int, result);
        std::vector<std::string> dates;
        for (const QString& day : days)
            dates.push_back(day.toStdString());
        // `withDays(0, …)` is enough, as the outcome is the same kind of decision for a request
        // without time: it depends here on the chosen dates, the clicked one and today.
        QCOMPARE(int(dayClick(withDays(0, dates), clicked.toStdString(), "2026-06-10")), result);
    }

    // The calendar over the running store: clicks, the wheel and "Rovnoměrně" change the state; the
    // refused click warns until a later click is accepted; months turn across years.
    void overTheStore()
    {
        support::AppFixture app;
        const std::string today = todayKey(nowMs());
        const std::string yesterday = addDays(today, -1);
        TrackerState s;
        s.requests = {withDays(36'000, {today})};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        DayCalendarModel calendar;
        // The model gets its parts from the engine before it is given a request to look up in the
        // store.
        calendar.takeParts(app.engine);
        calendar.setRequestId("a");
        QVERIFY(calendar.exists());
        QCOMPARE(calendar.dayCount(), 1);
        // Starts watching after the request is set, so filling the grid is not counted among the
        // changes below.
        support::ModelChanges cells(calendar.cells());

        calendar.click(QString::fromStdString(today));
        QCOMPARE(calendar.statusText(), QString("Musí zůstat aspoň jeden den"));
        QCOMPARE(app.store.state().requests[0].days.size(), std::size_t(1));

        // An accepted click goes through the store, hence the wait. The 10 h now fall on two days,
        // 5 h each, and the warning gives way to the ordinary status.
        calendar.click(QString::fromStdString(yesterday));
        QTRY_COMPARE(calendar.dayCount(), 2);
        QCOMPARE(calendar.statusText(), QString("Nejvíce 5h za den"));
        QCOMPARE(cells.rowsMadeOrGone, 0);  // the grid's cells stay; what they show changes
        // `contains` with a set asks for a subset: a change reported for a role other than these
        // three fails the test.
        QVERIFY(QSet<int>({CalendarCells::ChosenRole, CalendarCells::OverRole, CalendarCells::AmountRole})
                    .contains(cells.roles));

        // Reads the store's state afresh on each call. A date that is not chosen gives -1, which
        // none of the expected weights equals.
        const auto weightOf = [&](const std::string& date) {
            for (const DayWeight& day : app.store.state().requests[0].days)
                if (day.date == date)
                    return day.weight;
            return -1.0;
        };
        // One turn is a step of 0.25: up from 1 to 1.25, then two down to 0.75. The two downward
        // turns follow each other without a wait, so the second must build on the first.
        calendar.wheel(QString::fromStdString(yesterday), true);
        QTRY_COMPARE(weightOf(yesterday), 1.25);
        calendar.wheel(QString::fromStdString(yesterday), false);
        calendar.wheel(QString::fromStdString(yesterday), false);
        QTRY_COMPARE(weightOf(yesterday), 0.75);
        calendar.wheel(QString::fromStdString(addDays(today, -5)), true);  // not chosen: nothing
        QCOMPARE(app.store.state().requests[0].days.size(), std::size_t(2));
        // Yesterday weighs 0.75 and today 1 at this point, so the two can only match once the
        // weights have been evened out.
        calendar.equalize();
        QTRY_COMPARE(weightOf(yesterday), weightOf(today));

        const QString month = calendar.monthTitle();
        for (int i = 0; i < 12; ++i)
            calendar.nextMonth();
        // The title is a month name, a space and a year. Twelve steps forward must keep the name
        // and raise the year by one.
        QCOMPARE(calendar.monthTitle(),
                 month.section(' ', 0, 0) + ' ' + QString::number(month.section(' ', 1).toInt() + 1));
        // Thirteen back and one forward cancel the twelve above, passing through the month before
        // the starting one on the way.
        for (int i = 0; i < 13; ++i)
            calendar.previousMonth();
        calendar.nextMonth();
        QCOMPARE(calendar.monthTitle(), month);

        // An id that no request has leaves the model empty instead of showing the previous
        // request's grid.
        calendar.setRequestId("gone");
        QVERIFY(!calendar.exists());
        QCOMPARE(calendar.cells()->rowCount(), 0);
    }

    // The view as accessibility tools reach it: days are check boxes named by their dates, the
    // month arrows and "Hotovo" are buttons.
    void theViewByItsNames()
    {
        // No assistive tool runs during the test, so accessibility has to be switched on by hand.
        QAccessible::setActive(true);
        support::AppFixture app;
        const std::string today = todayKey(nowMs());
        TrackerState s;
        s.requests = {withDays(3600, {today})};
        app.storage.entries[STATE_KEY] = serializeState(s);
        app.store.start();
        app.store.awaitLoad();
        QQmlComponent component(&app.engine);
        component.setData(R"(
import QtQuick
import Pendra
Window {
    width: 470; height: 600
    property int closes: 0
    DayCalendar { bare: true; requestId: "a"; onClosed: closes++ }
}
)",
                          QUrl("qrc:/calendar_test.qml"));
        // `create()` hands its object to the caller, and the `unique_ptr` keeps it. Declared after
        // `app`, the window is destroyed before the engine it came from.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();

        const QString yesterday = QString::fromStdString(addDays(today, -1));
        const auto days = support::findAccessible(window.get(), yesterday, QAccessible::CheckBox);
        QVERIFY(!days.empty() || today.ends_with("-01"));  // on the 1st, yesterday is a month back
        if (!days.empty()) {
            QVERIFY(support::press(window.get(), yesterday, 0, QAccessible::CheckBox));
            QTRY_COMPARE(app.store.state().requests[0].days.size(), std::size_t(2));
        }
        // Back and forth again, so the view ends on the month it began with.
        QVERIFY(support::press(window.get(), "Předchozí měsíc"));
        QVERIFY(support::press(window.get(), "Další měsíc"));
        QVERIFY(support::press(window.get(), "Rovnoměrně"));
        QVERIFY(support::press(window.get(), "Hotovo"));
        // Exactly one close also shows that none of the earlier presses closed the calendar.
        QCOMPARE(window->property("closes").toInt(), 1);
    }
};

QTEST_MAIN(CalendarTest)
#include "tst_calendar.moc"
