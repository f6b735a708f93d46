/*
 * Turns stored JSON text into settings and back, merges partial changes into them, and derives
 * anchors, the idle threshold and display texts from them. The store reads the storage when
 * constructed; each update then merges a patch into the current settings, writes the whole object
 * unless that first read failed, and calls the listeners. Missing or mistyped values fall back to
 * a default or to the value already held, and unrecognised keys are carried along.
 */
#include "settings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "json_text.h"
#include "text.h"
#include "time_helpers.h"

namespace pendra {
namespace {

constexpr std::array<std::string_view, 4> KNOWN_FIELDS = {"project", "requirement", "task", "tno"};
// Every key with a field of its own belongs here, including anchorByDisplay, which overlay leaves
// to its callers. A key missing from this list would land in the unknown members when its value
// has the wrong type, and toJson would then write that value over the real one.
constexpr std::array<std::string_view, 11> KNOWN_KEYS = {"preferredDisplay", "anchorByDisplay",    "idleThresholdMin",
                                                         "hotspotFullWidth", "hotspotShowDelayMs", "panelHideDelayMs",
                                                         "deepLinkMode",     "stripTimeScope",     "theme",
                                                         "stripFields",      "appFields"};

Json fieldsToJson(const std::vector<FieldPref>& fields)
{
    Json list = Json::array();
    for (const FieldPref& f : fields)
        list.push_back({{"field", f.field}, {"show", f.show}});
    return list;
}

std::map<std::string, std::string> anchorsFromJson(const Json& value)
{
    std::map<std::string, std::string> anchors;
    // A value that is not an object gives an empty map, and an entry whose anchor is not a string
    // is skipped without affecting the others.
    if (value.is_object())
        for (const auto& [name, anchor] : value.items())
            if (anchor.is_string())
                anchors[name] = anchor.get<std::string>();
    return anchors;
}

// Overlays the members of `object` that have the right type; others keep their value.
void overlay(Settings& s, const Json& object)
{
    for (const auto& [key, value] : object.items()) {
        if (key == "preferredDisplay") {
            // Null is a valid value here and clears the preference; toJson writes null for an
            // unset one, so the two round-trip.
            if (value.is_null())
                s.preferredDisplay.reset();
            else if (value.is_string())
                s.preferredDisplay = value.get<std::string>();
        } else if (key == "idleThresholdMin" && value.is_number()) {
            s.idleThresholdMin = value.get<double>();
        } else if (key == "hotspotFullWidth" && value.is_boolean()) {
            s.hotspotFullWidth = value.get<bool>();
        } else if (key == "hotspotShowDelayMs" && value.is_number()) {
            s.hotspotShowDelayMs = value.get<double>();
        } else if (key == "panelHideDelayMs" && value.is_number()) {
            s.panelHideDelayMs = value.get<double>();
        } else if (key == "deepLinkMode" && value.is_string()) {
            s.deepLinkMode = value.get<std::string>();
        } else if (key == "stripTimeScope" && value.is_string()) {
            s.stripTimeScope = value.get<std::string>();
        } else if (key == "theme" && value.is_string()) {
            s.theme = value.get<std::string>();
        } else if (key == "stripFields") {
            // No type test is needed, since normalizeFields accepts any value and returns a
            // complete list; one that is not an array gives the default fields.
            s.stripFields = normalizeFields(value);
        } else if (key == "appFields") {
            s.appFields = normalizeFields(value);
        } else if (std::find(KNOWN_KEYS.begin(), KNOWN_KEYS.end(), key) == KNOWN_KEYS.end()) {
            // Kept so that toJson can write it back: a save does not drop keys this code does not
            // know.
            s.unknown[key] = value;
        }
    }
}

}  // namespace

std::vector<FieldPref> defaultFields()
{
    return {{"project", true}, {"requirement", true}, {"task", true}, {"tno", false}};
}

Settings defaultSettings()
{
    return {};
}

// The result holds each known field exactly once: first the valid entries in their given order,
// then the missing ones in default order. For example, task hidden, task again and an unknown name
// give task hidden, project shown, requirement shown, tno hidden.
std::vector<FieldPref> normalizeFields(const Json& value)
{
    std::vector<FieldPref> fields;
    auto has = [&](std::string_view name) {
        return std::any_of(fields.begin(), fields.end(), [&](const FieldPref& f) { return f.field == name; });
    };
    if (value.is_array()) {
        for (const Json& element : value) {
            if (!element.is_object() || !element.contains("field") || !element["field"].is_string())
                continue;
            const std::string field = element["field"].get<std::string>();
            if (std::find(KNOWN_FIELDS.begin(), KNOWN_FIELDS.end(), field) == KNOWN_FIELDS.end() || has(field))
                continue;
            // Only an explicit false hides a field. An entry without a boolean "show" is shown,
            // even tno, which is hidden by default when it has no entry.
            const bool hidden =
                element.contains("show") && element["show"].is_boolean() && !element["show"].get<bool>();
            fields.push_back({field, !hidden});
        }
    }
    for (const FieldPref& f : defaultFields())
        if (!has(f.field))
            fields.push_back(f);
    return fields;
}

Json toJson(const Settings& s)
{
    Json object = Json::object();
    object["preferredDisplay"] = s.preferredDisplay ? Json(*s.preferredDisplay) : Json(nullptr);
    Json anchors = Json::object();
    for (const auto& [name, anchor] : s.anchorByDisplay)
        anchors[name] = anchor;
    object["anchorByDisplay"] = std::move(anchors);
    object["idleThresholdMin"] = jsonNumber(s.idleThresholdMin);
    object["hotspotFullWidth"] = s.hotspotFullWidth;
    object["hotspotShowDelayMs"] = jsonNumber(s.hotspotShowDelayMs);
    object["panelHideDelayMs"] = jsonNumber(s.panelHideDelayMs);
    object["deepLinkMode"] = s.deepLinkMode;
    object["stripTimeScope"] = s.stripTimeScope;
    object["theme"] = s.theme;
    object["stripFields"] = fieldsToJson(s.stripFields);
    object["appFields"] = fieldsToJson(s.appFields);
    // Written last, these would replace members of the same name; overlay prevents that by
    // admitting only keys outside KNOWN_KEYS.
    for (const auto& [key, value] : s.unknown.items())
        object[key] = value;
    return object;
}

Settings settingsFromText(const std::optional<std::string>& text)
{
    Settings settings;
    if (!text || text->empty())
        return settings;
    const Json stored = parseJsonText<Json>(*text);
    if (!stored.is_object())
        return settings;
    overlay(settings, stored);
    // overlay does not handle this key, so the anchors are set here; a missing member counts as an
    // empty object.
    settings.anchorByDisplay = anchorsFromJson(stored.value("anchorByDisplay", Json::object()));
    settings.stripFields = normalizeFields(stored.value("stripFields", Json()));
    settings.appFields = normalizeFields(stored.value("appFields", Json()));
    return settings;
}

LoadedSettings loadSettings(KeyValueStorage& storage)
{
    const StorageRead read = storage.read(SETTINGS_KEY);
    // Only a failed read is reported as unreadable. Absent and damaged settings both start from
    // the defaults, and the next update may write over them.
    return {settingsFromText(read.status == StorageRead::Status::Ok ? std::optional(read.text) : std::nullopt),
            read.status == StorageRead::Status::Failed};
}

// Applies a patch to a copy of the previous settings, so the two can be compared afterwards; a
// patch that is not an object changes nothing.
SettingsChange mergeSettings(const Settings& previous, const Json& patch)
{
    SettingsChange change{previous, false};
    if (patch.is_object()) {
        overlay(change.settings, patch);
        if (const auto anchors = patch.find("anchorByDisplay"); anchors != patch.end())
            for (const auto& [name, anchor] : anchorsFromJson(*anchors))
                change.settings.anchorByDisplay[name] = anchor;
    }
    const Settings& next = change.settings;
    // Values are compared, not the keys present in the patch, so repeating a current value
    // requests no reapply. Changes to other settings, such as the theme or the delays, do not
    // request one either.
    change.overlayReapply = next.preferredDisplay != previous.preferredDisplay ||
                            next.hotspotFullWidth != previous.hotspotFullWidth ||
                            next.anchorByDisplay != previous.anchorByDisplay;
    return change;
}

std::string anchorFor(const Settings& settings, std::string_view displayName)
{
    if (displayName.empty())
        return "top";
    const auto it = settings.anchorByDisplay.find(std::string(displayName));
    return it == settings.anchorByDisplay.end() ? "top" : it->second;
}

double idleThresholdSecs(const Settings& settings)
{
    // Minutes become whole seconds, at least one: 0.5 gives 30, while 0 or a negative threshold
    // gives 1.
    return std::max(1.0, roundHalfUp(settings.idleThresholdMin * 60));
}

std::vector<std::string> fieldTexts(const FieldSource& item, const std::vector<FieldPref>& prefs)
{
    std::vector<std::string> texts;
    for (const FieldPref& pref : prefs) {
        if (!pref.show)
            continue;
        // The last branch takes any name not tested before it as the task; normalizeFields lets
        // only the four known names through.
        const std::string_view raw = pref.field == "tno"           ? item.tno
                                     : pref.field == "project"     ? item.project
                                     : pref.field == "requirement" ? item.desc
                                                                   : item.task;
        std::string text = trimmed(raw);
        // Blank texts are dropped, so the result can be shorter than the number of shown fields
        // and positions do not identify a field.
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<std::string> fieldTexts(const TrackedRequest& item, const std::vector<FieldPref>& prefs)
{
    // A missing task becomes empty text, which the shared overload leaves out. Temporaries made
    // here last until the return expression ends, so the inner call can still read them.
    return fieldTexts(FieldSource{item.tno, item.project, item.desc, item.task.value_or("")}, prefs);
}

std::vector<std::string> fieldTexts(const HistoryEntry& item, const std::vector<FieldPref>& prefs)
{
    return fieldTexts(FieldSource{item.tno, item.project, item.desc, item.task.value_or("")}, prefs);
}

// Settings that exist but could not be read are not overwritten by this run's changes: the stored
// ones may be readable again at the next start.
SettingsStore::SettingsStore(KeyValueStorage& storage, Listeners listeners)
    : m_storage(storage)
    , m_listeners(std::move(listeners))
{
    LoadedSettings loaded = loadSettings(storage);
    m_current = std::move(loaded.settings);
    // update consults this flag before each write.
    m_storageWithheld = loaded.unreadable;
}

void SettingsStore::update(const Json& patch)
{
    SettingsChange change = mergeSettings(m_current, patch);
    // Only the settings are moved out of the change; its reapply flag is still read below. The
    // current settings are replaced before the listeners run, and when writing is withheld they
    // still apply for this run.
    m_current = std::move(change.settings);
    if (!m_storageWithheld)
        m_storage.write(SETTINGS_KEY, toJson(m_current).dump());
    if (m_listeners.changed)
        m_listeners.changed(m_current);
    if (change.overlayReapply && m_listeners.overlayReapply)
        m_listeners.overlayReapply();
}

}  // namespace pendra
