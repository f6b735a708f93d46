/*
 * Passes window requests from QML on to other parts: showing and hiding go to the window table,
 * while dialogs are requested by a signal on the event bus. The values it reports are read at the
 * call from the settings or the shared parts, except the opacity flag, fixed at construction.
 */
#include "window_actions.h"

#include <QGuiApplication>

#include "desktop.h"
#include "event_bus.h"
#include "numbers.h"
#include "settings_service.h"
#include "view_engine.h"

namespace pendra {

WindowActions::WindowActions(const ViewParts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
    , m_windowOpacity(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    // The signal is passed on without comparing, so a change of some other setting also makes QML
    // read the theme and delay again.
    connect(&m_parts.settings, &SettingsService::changed, this, &WindowActions::settingsChanged);
}

WindowActions* WindowActions::create(QQmlEngine* engine, QJSEngine*)
{
    return ViewEngine::handedToQml(ViewEngine::of(engine).windows());
}

void WindowActions::showWindow(WindowId id)
{
    m_parts.windows.show(id);
}

void WindowActions::hideWindow(WindowId id)
{
    m_parts.windows.hide(id);
}

void WindowActions::openAdd()
{
    emit m_parts.bus.openDialog(WindowId::Add, {});
}

void WindowActions::openSend()
{
    emit m_parts.bus.openDialog(WindowId::Send, {});
}

void WindowActions::openFinish(const QString& id)
{
    emit m_parts.bus.openDialog(WindowId::Finish, id);
}

QString WindowActions::theme() const
{
    return QString::fromStdString(m_parts.settings.current().theme);
}

int WindowActions::hotspotShowDelayMs() const
{
    return saturatingCast<int>(m_parts.settings.current().hotspotShowDelayMs);
}

bool WindowActions::composited() const
{
    return m_parts.composited();
}

}  // namespace pendra
