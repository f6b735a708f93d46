#include "app_context.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "command_table.h"
#include "event_bus.h"
#include "json_text.h"
#include "numbers.h"
#include "settings_service.h"
#include "store.h"

namespace pendra {
namespace {

AppContext* current = nullptr;

Json jsonOf(const QVariantMap& args)
{
    const Json parsed = parseJsonText<Json>(
        QJsonDocument(QJsonObject::fromVariantMap(args)).toJson(QJsonDocument::Compact).toStdString());
    return parsed.is_discarded() ? Json::object() : parsed;
}

}  // namespace

AppContext::AppContext(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    current = this;
    connect(&m_services.settings, &SettingsService::changed, this, &AppContext::settingsChanged);
    connect(&m_services.store, &Store::changed, this, &AppContext::stateChanged);
}

void AppContext::reassertTopmost() const
{
    if (m_services.reassertTopmost)
        m_services.reassertTopmost();
}

bool AppContext::composited() const
{
    return !m_services.composited || m_services.composited();
}

AppContext::~AppContext()
{
    if (current == this)
        current = nullptr;
}

AppContext* AppContext::instance()
{
    return current;
}

AppContext* AppContext::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
    return current;
}

QQuickWindow* AppContext::window(const QString& label) const
{
    return m_services.window ? m_services.window(label) : nullptr;
}

QString AppContext::theme() const
{
    return QString::fromStdString(m_services.settings.current().theme);
}

int AppContext::hotspotShowDelayMs() const
{
    return saturatingCast<int>(m_services.settings.current().hotspotShowDelayMs);
}

void AppContext::dispatch(const QString& name, const QVariantMap& args)
{
    m_services.store.dispatch(name.toStdString(), jsonOf(args));
}

void AppContext::requestNameRefresh(const QString& scope)
{
    m_services.bus.post("cs:refresh-names", Json{{"scope", scope.toStdString()}});
}

void AppContext::command(const QString& name, const QVariantMap& args)
{
    m_services.commands.invoke(name, jsonOf(args));
}

}  // namespace pendra
