/*
 * Checks how settings are loaded, repaired, saved and announced, and how the helpers built on them
 * turn preferences into anchors, seconds and display texts. Each test works on its own in-memory
 * storage or plain values, so no state passes from one test to the next. Storage tests seed the
 * entry under SETTINGS_KEY directly, go through loadSettings or SettingsStore, then compare the
 * resulting Settings and, where saving matters, the raw stored text. Slots ending in _data fill a
 * table, and Qt Test runs the slot of the same name once per row.
 */
#include "core_support.h"
#include "memory_storage.h"
#include "settings.h"

using namespace pendra;
using support::MemoryStorage;

namespace {

// Flattens a field list into one string so that order and visibility are compared together:
// project shown and tno hidden gives "project+ tno-".
QString fieldsText(const std::vector<FieldPref>& fields)
{
    QStringList parts;
    for (const FieldPref& f : fields)
        parts << QString::fromStdString(f.field) + (f.show ? "+" : "-");
    return parts.join(' ');
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        MemoryStorage storage;
        const Settings s = loadSettings(storage).settings;
        QCOMPARE(s, defaultSettings());
        QCOMPARE(idleThresholdSecs(s), 1200.0);
        // Comparing the dumped text pins key order and number format too: the threshold is a
        // double in Settings but must print as 20, not 20.0.
        QCOMPARE(toJson(s).dump(),
                 std::string(R"({"preferredDisplay":null,"anchorByDisplay":{},"idleThresholdMin":20,)"
                             R"("hotspotFullWidth":false,"hotspotShowDelayMs":0,"panelHideDelayMs":50,)"
                             R"("deepLinkMode":"add","stripTimeScope":"total","theme":"dark",)"
                             R"("stripFields":[{"field":"project","show":true},{"field":"requirement","show":true},)"
                             R"({"field":"task","show":true},{"field":"tno","show":false}],)"
                             R"("appFields":[{"field":"project","show":true},{"field":"requirement","show":true},)"
                             R"({"field":"task","show":true},{"field":"tno","show":false}]})"));
    }

    void loading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("stripFields");
        QTest::newRow("nothing") << ""
                                 << "dark"
                                 << "project+ requirement+ task+ tno-";
        QTest::newRow("invalid JSON") << "{nope"
                                      << "dark"
                                      << "project+ requirement+ task+ tno-";
        QTest::newRow("JSON null") << "null"
                                   << "dark"
                                   << "project+ requirement+ task+ tno-";
        QTest::newRow("theme kept") << R"({"theme":"light"})"
                                    << "light"
                                    << "project+ requirement+ task+ tno-";
        QTest::newRow("wrong type falls back") << R"({"theme":3})"
                                               << "dark"
                                               << "project+ requirement+ task+ tno-";
        // Repair runs in list order: the first tno wins and keeps its place, the unknown colour
        // and the second tno are dropped, then the absent fields follow in default order with
        // their default visibility.
        QTest::newRow("fields repaired")
            << R"({"stripFields":[{"field":"tno","show":true},{"field":"colour"},{"field":"tno","show":false}]})"
            << "dark"
            << "tno+ project+ requirement+ task+";
        // A show value of 0 is not the boolean false, so task stays visible, while project is
        // hidden. The null and 5 entries are skipped, and requirement and tno are appended with
        // their defaults.
        QTest::newRow("show only false hides")
            << R"({"stripFields":[{"field":"task","show":0},{"field":"project","show":false},null,5]})"
            << "dark"
            << "task+ project- requirement+ tno-";
        QTest::newRow("fields not a list") << R"({"stripFields":"tno"})"
                                           << "dark"
                                           << "project+ requirement+ task+ tno-";
        // With 300,000 nested arrays the whole document is rejected, so even the valid light theme
        // ahead of them is lost and dark comes back. The 200-level row below must still load,
        // which puts the limit between the two.
        const QString deep = QString("[").repeated(300'000) + QString("]").repeated(300'000);
        QTest::newRow("nested too deep") << R"({"theme":"light","x":)" + deep + "}"
                                         << "dark"
                                         << "project+ requirement+ task+ tno-";
        const QString shallow = QString("[").repeated(200) + QString("]").repeated(200);
        QTest::newRow("nested within the limit") << R"({"theme":"light","x":)" + shallow + "}"
                                                 << "light"
                                                 << "project+ requirement+ task+ tno-";
    }
    void loading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, theme);
        QFETCH(QString, stripFields);
        MemoryStorage storage;
        // An empty cell leaves the key absent, so the "nothing" row tests a missing entry rather
        // than an empty stored string.
        if (!stored.isEmpty())
            storage.entries[SETTINGS_KEY] = stored.toStdString();
        const Settings s = loadSettings(storage).settings;
        QCOMPARE(QString::fromStdString(s.theme), theme);
        QCOMPARE(fieldsText(s.stripFields), stripFields);
        // No row stores appFields, so it must keep its defaults even when stripFields is
        // customised or repaired.
        QCOMPARE(fieldsText(s.appFields), QString("project+ requirement+ task+ tno-"));
    }

    void unreadableStorageGivesDefaultsAndIsNotOverwritten()
    {
        MemoryStorage storage;
        storage.entries[SETTINGS_KEY] = R"({"theme":"light"})";
        // The flag stays on through the update below. The entry is seeded and later inspected
        // through the map itself, so the failing reads don't affect those steps.
        storage.failReads = true;
        QCOMPARE(loadSettings(storage).settings, defaultSettings());
        SettingsStore store(storage, {});
        store.update(Json{{"idleThresholdMin", 5}});
        QCOMPARE(store.current().idleThresholdMin, 5.0);
        // The new threshold lives in memory only. Writing it out would replace the light theme
        // that could not be read with defaults plus one change.
        QCOMPARE(storage.entries[SETTINGS_KEY], std::string(R"({"theme":"light"})"));
    }

    void updateMergesStoresAndNotifies_data()
    {
        QTest::addColumn<QString>("patch");
        // True where the patch must fire the second callback: a different preferred display, a new
        // anchor or a changed hotspot width. Sending DP-1 again or anchoring B to top again
        // changes nothing, and theme or delay changes don't need it.
        QTest::addColumn<bool>("reapply");
        QTest::newRow("theme only") << R"({"theme":"light"})" << false;
        QTest::newRow("display") << R"({"preferredDisplay":"HDMI-1"})" << true;
        QTest::newRow("same display again") << R"({"preferredDisplay":"DP-1"})" << false;
        QTest::newRow("hotspot width") << R"({"hotspotFullWidth":true})" << true;
        QTest::newRow("new anchor") << R"({"anchorByDisplay":{"A":"bottom"}})" << true;
        QTest::newRow("same anchor") << R"({"anchorByDisplay":{"B":"top"}})" << false;
        QTest::newRow("delay") << R"({"hotspotShowDelayMs":500})" << false;
    }
    void updateMergesStoresAndNotifies()
    {
        QFETCH(QString, patch);
        QFETCH(bool, reapply);
        MemoryStorage storage;
        storage.entries[SETTINGS_KEY] =
            R"({"preferredDisplay":"DP-1","anchorByDisplay":{"B":"top"},"futureKey":{"x":1}})";
        int changed = 0;
        int reapplied = 0;
        Settings seen;
        // The lambdas capture these locals by reference, so the locals are declared before the
        // store and outlive it.
        SettingsStore store(storage, {[&](const Settings& s) {
                                          ++changed;
                                          seen = s;
                                      },
                                      [&] { ++reapplied; }});
        store.update(Json::parse(patch.toStdString()));
        // The first callback runs once per update, even for rows whose patch repeats the stored
        // value.
        QCOMPARE(changed, 1);
        QCOMPARE(reapplied, reapply ? 1 : 0);
        QCOMPARE(seen, store.current());
        QCOMPARE(anchorFor(store.current(), "B"), std::string("top"));  // kept by the key-by-key merge
        const Json stored = Json::parse(storage.entries[SETTINGS_KEY]);
        QCOMPARE(stored["futureKey"], Json::parse(R"({"x":1})"));  // unknown keys survive a save
        // A fresh load must give the same settings as the live store, which shows that the merged
        // result was really written.
        QCOMPARE(loadSettings(storage).settings, store.current());
    }

    void failingStorageStillNotifies()
    {
        MemoryStorage storage;
        // A failed write must not block the change: the callback still runs and the new theme is
        // in force in memory.
        storage.failWrites = true;
        int changed = 0;
        SettingsStore store(storage, {[&](const Settings&) { ++changed; }, {}});
        store.update(Json{{"theme", "light"}});
        QCOMPARE(changed, 1);
        QCOMPARE(store.current().theme, std::string("light"));
    }

    void anchors()
    {
        Settings s;
        s.anchorByDisplay = {{"DP-1", "bottom"}};
        QCOMPARE(anchorFor(s, "DP-1"), std::string("bottom"));
        // A display without an entry, or an empty name, falls back to top.
        QCOMPARE(anchorFor(s, "DP-2"), std::string("top"));
        QCOMPARE(anchorFor(s, ""), std::string("top"));
    }

    void idleThreshold_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("seconds");
        QTest::newRow("default") << 20.0 << 1200.0;
        // 0.004 minutes is 0.24 seconds, which is raised to the one-second minimum, as is zero.
        // 1.5 minutes shows that fractions above it are kept.
        QTest::newRow("tiny") << 0.004 << 1.0;
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("fraction") << 1.5 << 90.0;
    }
    void idleThreshold()
    {
        QFETCH(double, minutes);
        QFETCH(double, seconds);
        Settings s;
        s.idleThresholdMin = minutes;
        QCOMPARE(idleThresholdSecs(s), seconds);
    }

    void fieldTexts()
    {
        TrackedRequest r = support::request("a", 0);
        r.project = "  Web B2C ";
        r.desc = "";
        const std::vector<FieldPref> prefs = {{"task", true}, {"tno", true}, {"requirement", true}, {"project", true}};
        // Texts follow the preference order, so project comes last here, trimmed of its outer
        // spaces, and the empty desc adds no entry. The pendra:: prefix is required because this
        // slot has the same name and would hide the function.
        QCOMPARE(pendra::fieldTexts(r, prefs), (std::vector<std::string>{"Ta", "Web B2C"}));
        QCOMPARE(pendra::fieldTexts(r, {{"project", false}}), std::vector<std::string>{});
        const HistoryEntry h{"T1", "P", "D", "U", 0, "2026-01-01"};
        // The defaults hide tno, so T1 is left out and project, requirement and task yield P, D
        // and U.
        QCOMPARE(pendra::fieldTexts(h, defaultFields()), (std::vector<std::string>{"P", "D", "U"}));
    }
};

// Supplies a main without a GUI application. The moc output is included after it because Q_OBJECT
// is used in a source file, and the generated code needs the full class definition above.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
