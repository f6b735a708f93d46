/*
 * Checks the picker at three depths: the plain functions pickerContent and focusDate on fixed
 * lists, a PickerModel over the demo back end, and the whole add window driven through accessible
 * names and key presses. The first two are table-driven and take the current day as an argument.
 * The other two start the store and wait for its load before they act. Their results arrive
 * through the event loop, so they wait with QTRY_ macros for a visible sign before checking what
 * must not have changed.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "window_actions.h"
#include "model_changes.h"
#include "backend.h"
#include "core_support.h"
#include "picker_model.h"
#include "time_helpers.h"

using namespace pendra;

namespace {

// Passed in place of the clock, so the expected groups, edges and focus dates hold on whatever day
// the test runs.
const std::string TODAY = "2026-06-10";

AssignableLists lists()
{
    AssignableLists l;
    // T2 has an empty priority, which the expected row shows as "none". T3 is missing from the
    // expected helpdesk because tracking() holds a request with that number.
    l.helpdesk = {
        {"T1", "Web B2C", "Filtr ceny", "high"}, {"T2", "Fakturace", "Export", ""}, {"T3", "Mobil", "Pád", "low"}};
    // The days are out of order, T10 and T12 share one, and none equals TODAY. The ascending
    // groups expected in content_data() therefore come from pickerContent, not from the input
    // order.
    l.plan = {{"T10", "Web B2C", "Galerie", "2026-06-12", "2h"},
              {"T11", "Torvan", "Kalkulace", "2026-06-08"},
              {"T12", "Portál", "Storno", "2026-06-12"},
              {"T13", "Reporting", "Marže", "2026-06-01"},
              {"T14", "Portál", "Rezervace", "2026-06-20"}};
    return l;
}

TrackerState tracking()
{
    TrackerState s;
    // The second request names no status; the expected "T12/active" relies on the default that
    // support::request gives it.
    s.requests = {support::request("p", 10, "paused"), support::request("a", 10),
                  support::request("h", 0, "historical")};
    s.requests[0].tno = "t10";  // tracked whatever the letter case
    s.requests[1].tno = "T12";
    // This request is historical, yet it still takes T3 out of the helpdesk list.
    s.requests[2].tno = "T3";
    return s;
}

}  // namespace

// Qt Test pairs each slot with the "_data" slot of the same name and runs it once per row, so
// renaming one of a pair means renaming both.
class PickerTest : public QObject {
    Q_OBJECT
private slots:
    // The plan by day in ascending order with the tracked state of its rows; the helpdesk without
    // anything tracked; both filtered by the search over project, description and number.
    void content_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("plan");      // date: tno/tracked …; groups joined by " | "
        QTest::addColumn<QString>("helpdesk");  // tno/priority …
        // Dates of the groups flagged as edge, in plan order, separated by spaces.
        QTest::addColumn<QString>("edges");
        // TODAY, 2026-06-10, falls between the planned days 06-08 and 06-12, and these two
        // neighbours are the edges. The days further out, 06-01 and 06-20, are not.
        QTest::newRow("no search")
            << ""
            << "2026-06-01: T13/ | 2026-06-08: T11/ | 2026-06-12: T10/paused T12/active | 2026-06-20: T14/"
            << "T1/high T2/none"
            << "2026-06-08 2026-06-12";
        // The edges follow the filtered plan: with 06-08 filtered out no earlier day is left, so
        // 06-12 is the only edge.
        QTest::newRow("by project, any case") << "b2c"
                                              << "2026-06-12: T10/paused"
                                              << "T1/high"
                                              << "2026-06-12";
        // Spaces around the search are ignored and "t14" finds T14. 06-20 becomes an edge here,
        // though it is none in the unfiltered plan, because it is now the nearest day left.
        QTest::newRow("by number") << "  t14 "
                                   << "2026-06-20: T14/"
                                   << ""
                                   << "2026-06-20";
        QTest::newRow("nothing matches") << "zzz"
                                         << ""
                                         << ""
                                         << "";
    }
    void content()
    {
        QFETCH(QString, search);
        QFETCH(QString, plan);
        QFETCH(QString, helpdesk);
        QFETCH(QString, edges);
        const PickerContent c = pickerContent(lists(), tracking(), Settings{}, search, TODAY);
        QStringList groups;
        QStringList marked;
        for (const PlanGroup& group : c.plan) {
            QStringList rows;
            for (const PickerRow& row : group.rows)
                rows << row.tno + "/" + row.trackedStatus;
            // The number printed is the one from the list, so the row tracked as "t10" must still
            // read "T10/paused". An untracked row has an empty status and ends in the bare slash.
            groups << group.date + ": " + rows.join(' ');
            if (group.edge)
                marked << group.date;
        }
        QCOMPARE(groups.join(" | "), plan);
        QStringList shown;
        for (const PickerRow& row : c.helpdesk)
            shown << row.tno + "/" + row.priority;
        QCOMPARE(shown.join(' '), helpdesk);
        QCOMPARE(marked.join(' '), edges);
    }

    void focus_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QString>("focus");
        QTest::newRow("today planned") << QStringList{"2026-06-01", TODAY.c_str(), "2026-06-20"}
                                       << QString::fromStdString(TODAY);
        // With nothing planned today or later, the latest past day wins, although it is neither
        // first nor last in the input.
        QTest::newRow("only the past") << QStringList{"2026-06-01", "2026-06-08", "2026-05-30"} << "2026-06-08";
        // With only later days, the earliest one wins, again whatever the input order.
        QTest::newRow("only the future") << QStringList{"2026-06-20", "2026-06-12"} << "2026-06-12";
        QTest::newRow("nothing planned") << QStringList{} << "";
    }
    void focus()
    {
        QFETCH(QStringList, dates);
        QFETCH(QString, focus);
        std::vector<PlanItem> plan;
        for (const QString& date : dates)
            plan.push_back({"T1", "P", "D", date.toStdString()});
        // An empty plan gives no date, which value_or turns into the empty string that the last
        // row expects.
        QCOMPARE(QString::fromStdString(focusDate(plan, TODAY).value_or("")), focus);
    }

    // The number entry over the demo back end: a bare number is looked up with its "T"; text
    // without a number keeps the entry and says why.
    void numberEntry()
    {
        // Declared before the fixture that receives its address, so it is destroyed after it.
        DemoBackend demo;
        support::AppFixture app(&demo);
        app.store.start();
        app.store.awaitLoad();
        PickerModel picker;
        picker.takeParts(app.engine);
        // The spy has to exist before the first addByNumber, since it records only signals emitted
        // after it connects.
        QSignalSpy added(&picker, &PickerModel::added);

        picker.addByNumber("žádné číslo");
        // Waiting for the message first gives the count below its meaning: checked at once, zero
        // could just mean that the lookup had not finished.
        QTRY_COMPARE(picker.error(), QString("V textu se nepodařilo najít číslo požadavku (Txxxxx)."));
        QCOMPARE(added.count(), 0);

        picker.addByNumber("124720");
        QTRY_COMPARE(added.count(), 1);
        // A successful add also clears the message left by the failed attempt above.
        QCOMPARE(picker.error(), QString());
        QCOMPARE(app.store.state().requests.size(), std::size_t(1));
        QCOMPARE(app.store.state().requests[0].tno, std::string("T124720"));
        QCOMPARE(picker.numberIn("viz požadavek T124720, díky"), QString("T124720"));
        QCOMPARE(picker.numberIn("abc"), QString());

        picker.fetch();
        QTRY_VERIFY(picker.plan()->rowCount() > 0);
        QVERIFY(!picker.focusDateText().isEmpty());
    }

    // The add window: every "open-add" shows a fresh picker filling the window; "✕", Escape and
    // the system's close hide the window, which stays.
    void theAddWindow()
    {
        // The window is searched and operated through its accessible objects, so accessibility is
        // switched on before the window is made.
        QAccessible::setActive(true);
        DemoBackend demo;
        support::AppFixture app(&demo);
        QStringList commands;
        // The handlers only record the command names; nothing here really shows or hides the
        // window, which is why the test calls show() itself.
        for (const char* name : {"show_add", "hide_add"})
            app.desktop.on(name, [&commands, name] { commands << name; });
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Add);
        window->resize(900, 600);
        window->show();

        app.engine.windows().openAdd();
        QTRY_COMPARE(commands, QStringList{"show_add"});
        // The day models are collected below by row count, so the lists must be in before that
        // loop runs.
        QTRY_VERIFY(support::findAccessible(window.get(), "Aktivovat").size() > 3);  // the demo lists arrived
        // Activating changes what the rows show; the lists keep their rows (and delegates).
        PickerModel* picker = support::objectUnder<PickerModel>(window->contentItem());
        QVERIFY(picker);
        support::ModelChanges plan(picker->plan()), helpdesk(picker->helpdesk());
        // One recorder for each day's nested row model. Holding them by pointer keeps each
        // recorder at its address while the vector grows.
        std::vector<std::unique_ptr<support::ModelChanges>> days;
        for (int i = 0; i < picker->plan()->rowCount(); ++i)
            days.push_back(std::make_unique<support::ModelChanges>(
                picker->plan()->index(i).data(PlanDays::RowsRole).value<PickerRows*>()));
        QVERIFY(support::press(window.get(), "Aktivovat"));
        QTRY_COMPARE(app.store.state().requests.size(), std::size_t(1));
        // Waits until some day reports the new state; without this, the zero counts below could
        // pass before the update reached the lists.
        QTRY_VERIFY(std::any_of(days.begin(), days.end(), [](const auto& day) { return day->dataChanges > 0; }));
        QCOMPARE(plan.rowsMadeOrGone + plan.dataChanges, 0);
        for (const auto& day : days) {
            QCOMPARE(day->rowsMadeOrGone, 0);
            // A subset test: days that did not change have an empty role set and pass too.
            QVERIFY(QSet<int>({PickerRows::TrackedIdRole, PickerRows::TrackedStatusRole}).contains(day->roles));
        }

        // Pasting text with a number in it gives the number alone; other text is pasted as it is.
        const auto entry = support::findAccessible(window.get(), "Znám číslo", QAccessible::EditableText);
        QCOMPARE(entry.size(), std::size_t(1));
        auto* input = qobject_cast<QQuickItem*>(entry[0]->object());
        // Key events sent to the window go to the item with active focus, so without this the
        // paste would miss the field.
        input->forceActiveFocus();
        QGuiApplication::clipboard()->setText("viz požadavek T124720, díky");
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->property("text").toString(), QString("T124720"));
        // Emptied so that the second paste is compared alone, not joined to the number from the
        // first.
        input->setProperty("text", QString());
        QGuiApplication::clipboard()->setText("abc");
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->property("text").toString(), QString("abc"));

        QVERIFY(support::press(window.get(), "Zavřít"));
        QTRY_COMPARE(commands.last(), QString("hide_add"));

        app.engine.windows().openAdd();
        // Counts are compared from here on because the last command alone could not tell a new
        // opening from an earlier one.
        QTRY_COMPARE(commands.count("show_add"), 2);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_COMPARE(commands.count("hide_add"), 2);

        app.engine.windows().openAdd();
        QTRY_COMPARE(commands.count("show_add"), 3);
        window->close();  // the system's close: refused, turned into the view's own
        QTRY_COMPARE(commands.count("hide_add"), 3);
        // An accepted close would have hidden the window, so still being visible shows that the
        // close was refused.
        QVERIFY(window->isVisible());
    }
};

// The windows and the clipboard need a GUI application, which this main creates. The .moc include
// belongs here because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(PickerTest)
#include "tst_picker.moc"
