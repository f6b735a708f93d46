/*
 * Gives the views one object for reading settings and state and for reaching the window, desktop
 * and event services. Its creator hands the services in; the optional ones are tested before use
 * and have a fallback or do nothing. The constructor registers the object as the current one,
 * which instance() and the QML factory return, so it has to exist before views and controllers
 * that connect to it when they are built. Changes in the store and settings are passed on as its
 * own signals.
 */
#include "app_context.h"
#include "auth_service.h"

#include <QClipboard>
#include <algorithm>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>

#include "desktop.h"
#include "event_bus.h"
#include "numbers.h"
#include "settings_service.h"
#include "store.h"
#include "time_helpers.h"
#include "events.h"

namespace pendra {
namespace {

// The context alive now, not owned by this pointer; null before the first is built and after the
// current one is destroyed.
AppContext* current = nullptr;

}  // namespace

AppContext::AppContext(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_windowOpacity(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    current = this;
    // The views' body text: Inter at 13 px, wherever a view names no other.
    if (qGuiApp) {
        QFont body(QStringLiteral("Inter"));
        body.setPixelSize(13);
        QGuiApplication::setFont(body);
    }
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
    // With no check supplied, the answer is yes.
    return !m_services.composited || m_services.composited();
}

AppContext::~AppContext()
{
    // A newer context may have taken over, and destroying the older one must not unregister it.
    if (current == this)
        current = nullptr;
}

AppContext* AppContext::instance()
{
    return current;
}

AppContext* AppContext::create(QQmlEngine*, QJSEngine*)
{
    // The QML engine would otherwise own the singleton its factory returns and delete it on its
    // own shutdown, although C++ code holds the object.
    QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
    return current;
}

QQuickWindow* AppContext::window(WindowId id) const
{
    return m_services.window ? m_services.window(id) : nullptr;
}

QString AppContext::theme() const
{
    return QString::fromStdString(m_services.settings.current().theme);
}

int AppContext::hotspotShowDelayMs() const
{
    return saturatingCast<int>(m_services.settings.current().hotspotShowDelayMs);
}

void AppContext::openAdd()
{
    m_services.bus.post(events::openWindow(WindowId::Add), nullptr);
}

void AppContext::openSend()
{
    m_services.bus.post(events::openWindow(WindowId::Send), nullptr);
}

void AppContext::openFinish(const QString& id)
{
    // The request's id travels in the event, while the add and send windows are opened with a null
    // payload.
    m_services.bus.post(events::openWindow(WindowId::Finish), Json{{"id", id.toStdString()}});
}

QString AppContext::requestLinkText(const QString& tno) const
{
    return tno + ":\n\n" + m_services.requestWebBase + tno;
}

void AppContext::cancelSignIn() const
{
    if (m_services.auth)
        m_services.auth->cancel();
}

QString AppContext::clipboardText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

bool AppContext::copyText(const QString& text) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // Reading the text back tells whether the clipboard really took it, so a caller can report a
    // failed copy.
    return clipboard->text() == text;
}

std::optional<TrackedRequest> AppContext::liveRequest(const std::string& id) const
{
    const auto& requests = m_services.store.state().requests;
    const auto found =
        std::find_if(requests.begin(), requests.end(), [&](const TrackedRequest& r) { return r.id == id; });
    // Returns a copy, which later changes to the state's list cannot leave dangling; an unknown id
    // gives an empty result.
    return found == requests.end() ? std::nullopt : std::optional(*found);
}

void AppContext::requestNameRefresh(const QString& scope)
{
    m_services.bus.post(events::REFRESH_NAMES, Json{{"scope", scope.toStdString()}});
}

void AppContext::showWindow(WindowId id)
{
    m_services.windows.show(id);
}

void AppContext::hideWindow(WindowId id)
{
    m_services.windows.hide(id);
}

void AppContext::openRequest(const QString& tno)
{
    m_services.desktop.openRequest(tno);
}

void AppContext::quit()
{
    m_services.desktop.quit();
}

void AppContext::registerUrlScheme(const QJSValue& answered)
{
    // The answer may arrive after this context is destroyed; the guarded pointer is null by then
    // and the script callback is skipped.
    m_services.desktop.registerUrlScheme([self = QPointer(this), answered](const Result<QString>& result) mutable {
        // The callback gets a success flag first, then the value on success or the reason on
        // failure.
        if (self)
            answered.call({result.ok(), result ? *result : result.why()});
    });
}

void AppContext::openLog(const QJSValue& answered)
{
    const Result<> opened = m_services.desktop.openLog();
    // Unlike the scheme registration, the result is known at once, so the callback runs before
    // this method returns and needs no guard.
    answered.call({opened.ok(), opened.why()});
}

QString AppContext::clock(double seconds) const
{
    return QString::fromStdString(formatClock(seconds));
}

}  // namespace pendra
