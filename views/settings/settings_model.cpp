#include "settings_model.h"

#include <QFuture>
#include <algorithm>
#include <cmath>

#include "app_context.h"
#include "command_table.h"
#include "event_bus.h"
#include "numbers.h"
#include "settings_service.h"
#include "window_placer.h"
#include "events.h"

namespace pendra {

QString displayLabel(const placement::Display& display, int position, const QString& primaryName)
{
    QString label = QStringLiteral("Displej %1 · %2×%3").arg(position + 1).arg(display.bounds.width()).arg(display.bounds.height());
    if (!display.name.isEmpty() && display.name == primaryName)
        label += QStringLiteral(" · hlavní");
    return label;
}

double committedNumber(const QString& text, double min, double max, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fallback;
    return std::clamp(roundHalfUp(value), min, max);
}

std::vector<FieldPref> movedField(std::vector<FieldPref> fields, int index, int delta)
{
    const int other = index + delta;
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
const std::map<QString, NumberSetting> NUMBER_SETTINGS = {
    {"idleThresholdMin", {1, 240, 1}}, {"hotspotShowDelayMs", {0, 3000, 0}}, {"panelHideDelayMs", {0, 10000, 0}}};

Json fieldsJson(const std::vector<FieldPref>& fields)
{
    Json list = Json::array();
    for (const FieldPref& f : fields)
        list.push_back({{"field", f.field}, {"show", f.show}});
    return list;
}

}  // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent)
{
    if (AppContext* app = AppContext::instance()) {
        connect(app, &AppContext::settingsChanged, this, &SettingsModel::settingsChanged);
        connect(app, &AppContext::settingsChanged, this, &SettingsModel::displaysChanged);  // the chosen one, the edges
        connect(&app->bus(), &EventBus::event, this, [this](const QString& name, const Json&) {
            if (name == events::OVERLAY_REAPPLY || name == events::DISPLAYS_CHANGED)
                readDisplays();
        });
    }
    readDisplays();
    readAutostart();
}

const Settings& SettingsModel::current() const
{
    static const Settings defaults = defaultSettings();
    const AppContext* app = AppContext::instance();
    return app ? app->settings().current() : defaults;
}

QVariantList SettingsModel::displays() const
{
    QVariantList list;
    const Settings& s = current();
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        const placement::Display& d = m_displays[i];
        const bool named = !d.name.isEmpty();
        list << QVariantMap{{"name", d.name},
                            {"label", displayLabel(d, int(i), m_primaryName)},
                            {"nameText", named ? d.name : QStringLiteral("neznámý název")},
                            {"named", named},
                            {"chosen", named && s.preferredDisplay && *s.preferredDisplay == d.name.toStdString()},
                            {"anchor", QString::fromStdString(anchorFor(s, d.name.toStdString()))}};
    }
    return list;
}

void SettingsModel::readDisplays()
{
    int primary = -1;
    m_displays = WindowPlacer::displays(&primary);
    m_primaryName = primary >= 0 ? m_displays[std::size_t(primary)].name : QString();
    emit displaysChanged();
}

void SettingsModel::chooseDisplay(const QString& name)
{
    update({{"preferredDisplay", name.isEmpty() ? Json(nullptr) : Json(name.toStdString())}});
}

void SettingsModel::setAnchor(const QString& name, const QString& anchor)
{
    if (!name.isEmpty())
        update({{"anchorByDisplay", {{name.toStdString(), anchor.toStdString()}}}});
}

void SettingsModel::repairPlacement()
{
    readDisplays();
    if (AppContext* app = AppContext::instance())
        app->settings().requestOverlayReapply();
}

void SettingsModel::setNumber(const QString& key, const QString& text)
{
    const auto setting = NUMBER_SETTINGS.find(key);
    if (setting != NUMBER_SETTINGS.end())
        update({{key.toStdString(), committedNumber(text, setting->second.min, setting->second.max, setting->second.fallback)}});
}

void SettingsModel::set(const QString& key, const QVariant& value)
{
    if (key == "hotspotFullWidth")
        update({{"hotspotFullWidth", value.toBool()}});
    else if (key == "deepLinkMode" || key == "theme" || key == "stripTimeScope")
        update({{key.toStdString(), value.toString().toStdString()}});
}

void SettingsModel::moveField(const QString& list, int index, int delta)
{
    const std::vector<FieldPref>& fields = list == "stripFields" ? current().stripFields : current().appFields;
    update({{list.toStdString(), fieldsJson(movedField(fields, index, delta))}});
}

void SettingsModel::toggleField(const QString& list, int index)
{
    const std::vector<FieldPref>& fields = list == "stripFields" ? current().stripFields : current().appFields;
    update({{list.toStdString(), fieldsJson(toggledField(fields, index))}});
}

QVariantList SettingsModel::fieldList(const std::vector<FieldPref>& fields, bool markFirst)
{
    QVariantList list;
    bool marked = !markFirst;
    for (const FieldPref& f : fields) {
        const bool first = !marked && f.show;
        marked = marked || first;
        list << QVariantMap{{"label", FIELD_LABELS.value(QString::fromStdString(f.field))}, {"show", f.show}, {"main", first}};
    }
    return list;
}

void SettingsModel::update(const Json& patch)
{
    if (AppContext* app = AppContext::instance())
        app->settings().update(patch);
}

void SettingsModel::readAutostart()
{
    AppContext* app = AppContext::instance();
    if (!app || !app->insideShell())
        return;
    app->commands().invoke("autostart_is_enabled", Json::object()).then(this, [this](const CommandResult& result) {
        if (result.succeeded() && result.value.is_boolean()) {
            m_autostart = result.value.get<bool>();
            emit autostartChanged();
        }
    });
}

void SettingsModel::setAutostart(bool on)
{
    m_autostartError.clear();
    AppContext* app = AppContext::instance();
    if (!app || !app->insideShell()) {
        m_autostart = on;  // outside the shell only the switch moves
        emit autostartChanged();
        return;
    }
    emit autostartChanged();
    app->commands().invoke(on ? "autostart_enable" : "autostart_disable", Json::object()).then(this, [this](const CommandResult& result) {
        if (!result.succeeded())
            m_autostartError = *result.error;
        readAutostart();
        emit autostartChanged();
    });
}

}  // namespace pendra
