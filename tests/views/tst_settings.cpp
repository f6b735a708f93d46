/*
 * Drives the real settings window through accessible names and roles, and checks what ends up in
 * the stored settings. The label, number and field list functions are tested directly, from tables
 * or plain lists. The window tests go through SettingsWindow, which starts the store, waits for
 * the loaded state and only then shows the window. Their results are polled with the QTRY macros,
 * since a press may take effect only after events have run.
 */
#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "window_actions.h"
#include "model_changes.h"
#include "core_support.h"
#include "settings_model.h"

using namespace pendra;

namespace {

// One settings window over an application fixture of its own, so no test sees the settings of
// another. The window is declared after the fixture and is therefore destroyed before it, while
// the objects it uses still exist.
struct SettingsWindow {
    support::AppFixture app;
    std::unique_ptr<QQuickWindow> window;
    QStringList events;

    explicit SettingsWindow(bool refuseAutostart = false)
    {
        // Set before the store starts and the window exists, so that no attempt to change the
        // autostart can slip past the refusal.
        if (refuseAutostart)
            app.desktop.autostartRefusal = "Spuštění po přihlášení se nepodařilo změnit: Permission denied";
        // Records only placements caused by a changed setting; one made for another cause must not
        // satisfy the checks on events.
        QObject::connect(&app.bus, &EventBus::placeOverlays, &app.bus, [this](pendra::PlacementCause cause) {
            if (cause == pendra::PlacementCause::SettingsChanged)
                events << "place the overlays: a setting moved them";
        });
        // The order matters: the window is made from the loaded state, not from the empty one
        // before it.
        app.store.start();
        app.store.awaitLoad();
        window = app.window(pendra::WindowId::Settings);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QWindow* w() const { return window.get(); }
    const Settings& settings() const { return app.settings.current(); }
    // Types into the number field of that name and leaves it.
    void type(const QString& field, const QString& text) const
    {
        // The role is part of the search, so a caption with the same name is not taken for the
        // input.
        const auto found = support::findAccessible(window.get(), field, QAccessible::EditableText);
        QVERIFY(!found.empty());
        QObject* input = found[0]->object();
        // Setting the property does not finish the editing as leaving the field would, so the
        // signal is raised by hand after it.
        input->setProperty("text", text);
        QMetaObject::invokeMethod(input, "editingFinished");
    }
};

// Puts order and visibility into one comparable list: a hidden field keeps its place and gets a
// trailing "-".
QStringList names(const std::vector<FieldPref>& fields)
{
    QStringList list;
    for (const FieldPref& f : fields)
        list << QString::fromStdString(f.field) + (f.show ? "" : "-");
    return list;
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Has to come before the first window, as the controls are found through their accessibility
    // interfaces.
    void initTestCase() { QAccessible::setActive(true); }

    // Two displays of one resolution differ only in their number; the primary one says so.
    void displayLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::newRow("first") << "DP-1" << 0 << "Displej 1 · 1920×1080";
        QTest::newRow("second, primary") << "DP-2" << 1 << "Displej 2 · 1920×1080 · hlavní";
        QTest::newRow("unnamed") << "" << 2 << "Displej 3 · 1920×1080";
    }
    void displayLabels()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        QFETCH(QString, label);
        // The position counts from 0 and the label from 1; the resolution comes from the size
        // alone, so the shifted origin must not show.
        QCOMPARE(displayLabel({name, 1, QRect(1920 * position, 0, 1920, 1080)}, position, "DP-2"), label);
        // With no primary display known the suffix has to go. The unnamed row matters here: its
        // empty name equals the empty primary name and still must not count as primary.
        QCOMPARE(displayLabel({name, 1, QRect(0, 0, 1920, 1080)}, position, ""), QString(label).remove(" · hlavní"));
    }

    // Rounded and held within the limits; empty or no number gives the fallback.
    void numbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<double>("stored");
        // Below the minimum: 0 is raised to 1.
        QTest::newRow("threshold 0") << "0" << 1.0 << 240.0 << 1.0 << 1.0;
        QTest::newRow("threshold cleared") << "" << 1.0 << 240.0 << 1.0 << 1.0;
        QTest::newRow("threshold 500") << "500" << 1.0 << 240.0 << 1.0 << 240.0;
        QTest::newRow("threshold 7.6") << "7.6" << 1.0 << 240.0 << 1.0 << 8.0;
        // The comma is read as a decimal separator, and the half rounds up: 7,5 becomes 8.
        QTest::newRow("threshold 7,5 with a comma") << "7,5" << 1.0 << 240.0 << 1.0 << 8.0;
        QTest::newRow("show delay 3100") << "3100" << 0.0 << 3000.0 << 0.0 << 3000.0;
        QTest::newRow("show delay empty") << "" << 0.0 << 3000.0 << 0.0 << 0.0;
        // A lone separator is text but no number, so it takes the fallback like an empty field.
        QTest::newRow("hide delay not a number") << "." << 0.0 << 10000.0 << 0.0 << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, typed);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, fallback);
        QFETCH(double, stored);
        QCOMPARE(committedNumber(typed, min, max, fallback), stored);
    }

    // Both functions return a new list and leave their argument alone, so each check starts again
    // from the default order.
    void fieldOrder()
    {
        const std::vector<FieldPref> fields = defaultFields();
        const QStringList before = names(fields);
        QCOMPARE(names(movedField(fields, 0, -1)), before);  // the first cannot go up
        QCOMPARE(names(movedField(fields, 3, 1)), before);   // nor the last down
        QStringList swapped = before;
        swapped.swapItemsAt(1, 2);
        // Index 1 moved by +1 trades places with index 2: a, b, c, d becomes a, c, b, d.
        QCOMPARE(names(movedField(fields, 1, 1)), swapped);
        QCOMPARE(names(toggledField(fields, 0))[0], before[0] + "-");
    }

    // Every control by its name: displays and edges, numbers, switches, theme and field order, each
    // stored at once.
    void everyChangeAppliesAtOnce()
    {
        // One window serves all the steps, so later ones start from what earlier ones stored.
        SettingsWindow settings;
        // The test screens: DP-1 1440 × 900 (primary) and HDMI-1 1280 × 1024.
        QTRY_VERIFY(
            !support::findAccessible(settings.w(), "Displej 1 · 1440×900 · hlavní", QAccessible::RadioButton).empty());
        QVERIFY(support::press(settings.w(), "Displej 2 · 1280×1024", 0, QAccessible::RadioButton));
        // What is stored is the display's name, not the label with its number.
        QTRY_COMPARE(settings.settings().preferredDisplay.value_or(""), std::string("HDMI-1"));
        QVERIFY(settings.events.contains("place the overlays: a setting moved them"));
        // Index 1 takes the second "Dole" in the window, the one for HDMI-1. The edge is kept per
        // display, so DP-1 has to stay at the top.
        QVERIFY(support::press(settings.w(), "Dole", 1, QAccessible::RadioButton));
        QTRY_COMPARE(anchorFor(settings.settings(), "HDMI-1"), std::string("bottom"));
        QCOMPARE(anchorFor(settings.settings(), "DP-1"), std::string("top"));
        // The automatic choice clears the preference instead of storing the name of the display
        // that is primary now.
        QVERIFY(support::press(settings.w(), "Hlavní displej (automaticky)", 0, QAccessible::RadioButton));
        QTRY_VERIFY(!settings.settings().preferredDisplay);

        // The same rules as in numbers(), now through the real fields: 7.6 rounds to 8, 3100 is
        // cut to 3000 and a cleared delay becomes 0.
        settings.type("Práh nečinnosti", "7.6");
        QTRY_COMPARE(settings.settings().idleThresholdMin, 8.0);
        settings.type("Zpoždění zobrazení panelu", "3100");
        QTRY_COMPARE(settings.settings().hotspotShowDelayMs, 3000.0);
        settings.type("Zpoždění skrytí panelu", "");
        QTRY_COMPARE(settings.settings().panelHideDelayMs, 0.0);

        // Read from the engine's windows rather than the settings, which shows that the choice
        // reached the views too.
        QVERIFY(support::press(settings.w(), "Světlý", 0, QAccessible::RadioButton));
        QTRY_COMPARE(settings.app.engine.windows().theme(), QString("light"));
        QVERIFY(support::press(settings.w(), "Jen tento", 0, QAccessible::RadioButton));
        QTRY_COMPARE(settings.settings().deepLinkMode, std::string("solo"));
        QVERIFY(support::press(settings.w(), "Jen aktivní", 0, QAccessible::RadioButton));
        QTRY_COMPARE(settings.settings().stripTimeScope, std::string("active"));
        QVERIFY(support::press(settings.w(), "Panel otevřít i najetím na celý strip", 0, QAccessible::CheckBox));
        QTRY_VERIFY(settings.settings().hotspotFullWidth);

        // The strip's editor comes first: its first field down (its row moves), then hidden.
        auto* model = support::objectUnder<SettingsModel>(qobject_cast<QQuickWindow*>(settings.w())->contentItem());
        QVERIFY(model);
        support::ModelChanges stripFields(model->stripFields()), displays(model->displays());
        // Taken before the first press; both following checks are relative to this order.
        const QStringList before = names(settings.settings().stripFields);
        QVERIFY(support::press(settings.w(), "Posunout dolů", 0));
        QTRY_COMPARE(names(settings.settings().stripFields)[1], before[0]);
        QCOMPARE(stripFields.rowsMadeOrGone, 1);
        QVERIFY(support::press(settings.w(), "Skrýt", 0, QAccessible::CheckBox));
        // After the move the former second field is on top, so the first "Skrýt" hides that one:
        // a, b becomes b, a and then b-, a.
        QTRY_COMPARE(names(settings.settings().stripFields)[0], before[1] + "-");
        // The strip and the application have separate field lists; editing one must leave the
        // other at its defaults.
        QCOMPARE(names(settings.settings().appFields), names(defaultFields()));

        // The display change above recorded the same text, so without clearing the next check
        // would pass even if the button did nothing.
        settings.events.clear();
        QVERIFY(support::press(settings.w(), "Obnovit seznam displejů a opravit pozici"));
        QTRY_VERIFY(settings.events.contains("place the overlays: a setting moved them"));
    }

    // Start at login: the switch shows what the service reports, and a refusal says why.
    void autostart()
    {
        SettingsWindow refused(true);
        QTRY_VERIFY(!support::findAccessible(refused.w(), "Spouštět po přihlášení", QAccessible::CheckBox).empty());
        QVERIFY(support::press(refused.w(), "Spouštět po přihlášení", 0, QAccessible::CheckBox));
        // Waiting for the message first gives the check below its meaning: before the answer
        // arrives the switch could be off simply because nothing has happened yet.
        QTRY_VERIFY(!support::findAccessible(refused.w(), refused.app.desktop.autostartRefusal, QAccessible::StaticText)
                         .empty());
        QVERIFY(
            !support::findAccessible(refused.w(), "Spouštět po přihlášení", QAccessible::CheckBox)[0]->state().checked);

        // A second fixture without the refusal, so nothing of the failed attempt carries over.
        SettingsWindow accepted;
        QTRY_VERIFY(!support::findAccessible(accepted.w(), "Spouštět po přihlášení", QAccessible::CheckBox).empty());
        QVERIFY(support::press(accepted.w(), "Spouštět po přihlášení", 0, QAccessible::CheckBox));
        QTRY_VERIFY(
            support::findAccessible(accepted.w(), "Spouštět po přihlášení", QAccessible::CheckBox)[0]->state().checked);
        // The switch alone could be on without any effect; this confirms that the desktop service
        // was really asked.
        QVERIFY(accepted.app.desktop.autostartOn);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
