/*
 * Turns the stored settings into what the settings window shows and its edits into small JSON
 * patches. An edit is checked or converted here and handed to SettingsService; the models are
 * refilled when that service signals a change, so the window follows the stored values. Displays
 * come from WindowPlacer instead and are kept between reads, because their rows combine both
 * sources and must be rebuilt when either changes. Start at login goes through the desktop part
 * and is read back after each attempt inside the shell.
 */
#include "settings_model.h"

#include <algorithm>
#include <cmath>

#include "desktop.h"
#include "event_bus.h"
#include "numbers.h"
#include "settings_service.h"
#include "window_placer.h"

namespace pendra {

QString displayLabel(const placement::Display& display, int position, const QString& primaryName)
{
    QString label =
        QStringLiteral("Displej %1 · %2×%3").arg(position + 1).arg(display.bounds.width()).arg(display.bounds.height());
    // The primary name is empty when no primary display is known, so without the first test an
    // unnamed display would match it.
    if (!display.name.isEmpty() && display.name == primaryName)
        label += QStringLiteral(" · hlavní");
    return label;
}

double committedNumber(const QString& text, double min, double max, double fallback)
{
    bool ok = false;
    // A decimal comma is accepted: "2,5" is parsed as 2.5. With a thousands separator, "1.000,5"
    // becomes "1.000.5" and ends in the fallback.
    const double value = text.trimmed().replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fallback;
    // Clamping comes last so that rounding cannot leave the limits: with 1 to 240, "300" gives 240
    // and "0" gives 1.
    return std::clamp(roundHalfUp(value), min, max);
}

std::vector<FieldPref> movedField(std::vector<FieldPref> fields, int index, int delta)
{
    const int other = index + delta;
    // Both ends are checked, so moving the first entry by -1 or the last by 1 returns the list
    // unchanged.
    if (index >= 0 && other >= 0 && index < int(fields.size()) && other < int(fields.size()))
        std::swap(fields[std::size_t(index)], fields[std::size_t(other)]);
    return fields;
}

std::vector<FieldPref> toggledField(std::vector<FieldPref> fields, int index)
{
    if (index >= 0 && index < int(fields.size()))
        fields[std::size_t(index)].show = !fields[std::size_t(index)].show;
    return fields;
}

namespace {

const QMap<QString, QString> FIELD_LABELS = {
    {"project", "Projekt"}, {"requirement", "Požadavek"}, {"task", "Úkol"}, {"tno", "ID úkolu (T)"}};

struct NumberSetting {
    double min, max, fallback;
};
// The keys double as the names written into the patch, and a key not listed here is ignored by
// setNumber. Each fallback equals its minimum, so clearing a field stores the lowest allowed
// value.
const std::map<QString, NumberSetting> NUMBER_SETTINGS = {
    {"idleThresholdMin", {1, 240, 1}}, {"hotspotShowDelayMs", {0, 3000, 0}}, {"panelHideDelayMs", {0, 10000, 0}}};

Json fieldsJson(const std::vector<FieldPref>& fields)
{
    // Created as an array so that an empty field list is written as [] and not as null.
    Json list = Json::array();
    for (const FieldPref& f : fields)
        list.push_back({{"field", f.field}, {"show", f.show}});
    return list;
}

}  // namespace

// The callbacks reach the settings through parts(), so they run on user edits and not during
// construction. Only the application list marks its first shown field.
SettingsModel::SettingsModel(QObject* parent)
    : QObject(parent)
    , m_stripFields(false,
                    [this](const std::vector<FieldPref>& fields) {
                        update({{"stripFields", fieldsJson(fields)}});
                    })
    , m_appFields(true, [this](const std::vector<FieldPref>& fields) {
        update({{"appFields", fieldsJson(fields)}});
    })
{
}

void SettingsModel::connectParts()
{
    connect(&parts().settings, &SettingsService::changed, this, &SettingsModel::showSettings);
    connect(&parts().bus, &EventBus::placeOverlays, this, [this](PlacementCause cause) {
        if (cause != PlacementCause::ResetPositions)
            readDisplays();
    });
    // The signals report later changes only, so the present state is pulled once here. Displays
    // are read first because showSettings builds its rows from the stored list.
    readDisplays();
    showSettings();
    readAutostart();
}

void SettingsModel::showSettings()
{
    // The lists are refilled before the signal, so handlers that read them find the new content.
    m_stripFields.setFields(current().stripFields);
    m_appFields.setFields(current().appFields);
    showDisplays();  // the chosen one, the edges
    emit settingsChanged();
}

const Settings& SettingsModel::current() const
{
    return parts().settings.current();
}

void SettingsModel::showDisplays()
{
    const Settings& s = current();
    std::vector<ShownDisplay> shown;
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        const placement::Display& d = m_displays[i];
        // An unnamed display is never marked as chosen, since the preference is matched by name
        // alone.
        shown.push_back({d.name, displayLabel(d, int(i), m_primaryName),
                         !d.name.isEmpty() && s.preferredDisplay && *s.preferredDisplay == d.name.toStdString(),
                         QString::fromStdString(anchorFor(s, d.name.toStdString()))});
    }
    m_displayRows.setRows(std::move(shown));
}

QHash<int, QByteArray> DisplayRows::roleNames() const
{
    return {{NameRole, "name"},   {LabelRole, "label"},   {NameTextRole, "nameText"},
            {NamedRole, "named"}, {ChosenRole, "chosen"}, {AnchorRole, "anchor"}};
}

QVariant DisplayRows::value(const ShownDisplay& display, int role) const
{
    switch (role) {
    case NameRole: return display.name;
    case LabelRole: return display.label;
    // The placeholder is for showing only; NameRole stays empty, so this text is not mistaken for
    // a name to store.
    case NameTextRole: return display.name.isEmpty() ? QStringLiteral("neznámý název") : display.name;
    case NamedRole: return !display.name.isEmpty();
    case ChosenRole: return display.chosen;
    case AnchorRole: return display.name.isEmpty() ? QString() : display.anchor;
    default: return {};
    }
}

void SettingsModel::readDisplays()
{
    // Stays -1 when no primary is reported, and the name is then left empty instead of indexing
    // the list.
    int primary = -1;
    m_displays = WindowPlacer::displays(&primary);
    m_primaryName = primary >= 0 ? m_displays[std::size_t(primary)].name : QString();
    showDisplays();
}

void SettingsModel::chooseDisplay(const QString& name)
{
    // Automatic choice is sent as null, not as an empty string, matching the optional that
    // automaticDisplay tests.
    update({{"preferredDisplay", name.isEmpty() ? Json(nullptr) : Json(name.toStdString())}});
}

void SettingsModel::setAnchor(const QString& name, const QString& anchor)
{
    // The patch holds just this display's entry, for example {"anchorByDisplay": {"A": "top"}}. An
    // unnamed display has no key to store an edge under.
    if (!name.isEmpty())
        update({{"anchorByDisplay", {{name.toStdString(), anchor.toStdString()}}}});
}

void SettingsModel::repairPlacement()
{
    readDisplays();
    parts().settings.requestOverlayReapply();
}

void SettingsModel::setNumber(const QString& key, const QString& text)
{
    const auto setting = NUMBER_SETTINGS.find(key);
    if (setting != NUMBER_SETTINGS.end())
        update({{key.toStdString(),
                 committedNumber(text, setting->second.min, setting->second.max, setting->second.fallback)}});
}

void SettingsModel::set(const QString& key, const QVariant& value)
{
    if (key == "hotspotFullWidth")
        update({{"hotspotFullWidth", value.toBool()}});
    else if (key == "deepLinkMode" || key == "theme" || key == "stripTimeScope")
        update({{key.toStdString(), value.toString().toStdString()}});
}

FieldRows::FieldRows(bool markFirst, std::function<void(const std::vector<FieldPref>&)> commit)
    : m_markFirst(markFirst)
    , m_commit(std::move(commit))
{
}

QHash<int, QByteArray> FieldRows::roleNames() const
{
    return {{LabelRole, "label"}, {ShowRole, "show"}, {MainRole, "main"}};
}

QVariant FieldRows::value(const ShownField& field, int role) const
{
    switch (role) {
    case LabelRole: return field.label;
    case ShowRole: return field.show;
    case MainRole: return field.main;
    default: return {};
    }
}

void FieldRows::setFields(const std::vector<FieldPref>& fields)
{
    // The unconverted list is kept because move and toggle build their new list from it.
    m_fields = fields;
    std::vector<ShownField> shown;
    // Starting as true switches marking off. Otherwise, with a hidden "project" followed by shown
    // "task" and "tno", only "task" is marked.
    bool marked = !m_markFirst;
    for (const FieldPref& f : fields) {
        const bool first = !marked && f.show;
        marked = marked || first;
        const QString field = QString::fromStdString(f.field);
        shown.push_back({field, FIELD_LABELS.value(field), f.show, first});
    }
    setRows(std::move(shown));
}

void FieldRows::move(int index, int delta)
{
    // The list held here is not touched; the new order arrives through setFields once the settings
    // announce it. An impossible move still commits the unchanged list.
    m_commit(movedField(m_fields, index, delta));
}

void FieldRows::toggle(int index)
{
    m_commit(toggledField(m_fields, index));
}

void SettingsModel::update(const Json& patch)
{
    parts().settings.update(patch);
}

void SettingsModel::readAutostart()
{
    if (!parts().insideShell)
        return;
    m_autostart = parts().desktop.autostartEnabled();
    emit autostartChanged();
}

void SettingsModel::setAutostart(bool on)
{
    // Cleared first so that an earlier failure does not outlive a new attempt.
    m_autostartError.clear();
    if (!parts().insideShell) {
        m_autostart = on;  // outside the shell only the switch moves
        emit autostartChanged();
        return;
    }
    if (const Result<> changed = parts().desktop.setAutostart(on); !changed)
        m_autostartError = changed.why();
    // Runs after success and failure alike: the switch returns to the real state, and the signal
    // it emits also announces the error text.
    readAutostart();
}

}  // namespace pendra
