#pragma once
// The user's preferences: defaults, loading with repairs, and the one update operation.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence.h"
#include "state.h"

namespace pendra {

inline constexpr const char* SETTINGS_KEY = "cs:settings";

struct FieldPref {
    std::string field;  // "project", "requirement", "task" or "tno"
    bool show = true;
    bool operator==(const FieldPref&) const = default;
};

std::vector<FieldPref> defaultFields();

struct Settings {
    std::optional<std::string> preferredDisplay;
    std::map<std::string, std::string> anchorByDisplay;
    double idleThresholdMin = 20;
    bool hotspotFullWidth = false;
    double hotspotShowDelayMs = 0;
    double panelHideDelayMs = 50;
    std::string deepLinkMode = "add";
    std::string stripTimeScope = "total";
    std::string theme = "dark";
    std::vector<FieldPref> stripFields = defaultFields();
    std::vector<FieldPref> appFields = defaultFields();
    Json unknown = Json::object();  // keys found in storage that this version does not know, kept as they are
    bool operator==(const Settings&) const = default;
};

Settings defaultSettings();
std::vector<FieldPref> normalizeFields(const Json& value);

Json toJson(const Settings& settings);
// The defaults overlaid with the stored object; anything unreadable gives the defaults.
Settings settingsFromText(const std::optional<std::string>& text);
struct LoadedSettings {
    Settings settings;
    bool unreadable = false;  // stored settings exist but could not be read
};
LoadedSettings loadSettings(KeyValueStorage& storage);

struct SettingsChange {
    Settings settings;
    bool overlayReapply = false;  // display, anchors or hotspot width changed
};
// The patch overlays the previous settings; `anchorByDisplay` is merged display by display.
SettingsChange mergeSettings(const Settings& previous, const Json& patch);

std::string anchorFor(const Settings& settings, std::string_view displayName);
double idleThresholdSecs(const Settings& settings);

// The texts of an item's shown fields, in order, trimmed, empty ones left out.
struct FieldSource {
    std::string_view tno;
    std::string_view project;
    std::string_view desc;
    std::string_view task;
};
std::vector<std::string> fieldTexts(const FieldSource& item, const std::vector<FieldPref>& prefs);
std::vector<std::string> fieldTexts(const TrackedRequest& item, const std::vector<FieldPref>& prefs);
std::vector<std::string> fieldTexts(const HistoryEntry& item, const std::vector<FieldPref>& prefs);

// Holds the current settings, stores every update and tells the listeners about it.
class SettingsStore {
public:
    struct Listeners {
        std::function<void(const Settings&)> changed;
        std::function<void()> overlayReapply;
    };

    SettingsStore(KeyValueStorage& storage, Listeners listeners);

    const Settings& current() const { return m_current; }
    void update(const Json& patch);

private:
    KeyValueStorage& m_storage;
    Listeners m_listeners;
    Settings m_current;
    bool m_storageWithheld = false;
};

}  // namespace pendra
