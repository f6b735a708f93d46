/*
 * Forwards QML's desktop requests to the services in a ViewParts held only by reference, which
 * must therefore outlive this object, and reports failures as callback arguments or plain return
 * values.
 */
#include "desktop_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "auth_service.h"
#include "desktop.h"
#include "view_engine.h"

namespace pendra {

DesktopActions::DesktopActions(const ViewParts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
}

DesktopActions* DesktopActions::create(QQmlEngine* engine, QJSEngine*)
{
    return ViewEngine::handedToQml(ViewEngine::of(engine).desktop());
}

void DesktopActions::openRequest(const QString& tno)
{
    m_parts.desktop.openRequest(tno);
}

void DesktopActions::quit()
{
    m_parts.desktop.quit();
}

void DesktopActions::registerUrlScheme(const QJSValue& answered)
{
    // If this object is destroyed before the result arrives, the QPointer reads null and the
    // script callback is skipped.
    m_parts.desktop.registerUrlScheme([self = QPointer(this), answered](const Result<QString>& result) mutable {
        if (self)
            answered.call({result.ok(), result ? *result : result.why()});
    });
}

void DesktopActions::openLog(const QJSValue& answered)
{
    const Result<> opened = m_parts.desktop.openLog();
    answered.call({opened.ok(), opened.why()});
}

QString DesktopActions::requestLinkText(const QString& tno) const
{
    // No separator is added before the number, so the base must end with its own: base "x/" and
    // number "12" give "12:", an empty line, then "x/12".
    return tno + ":\n\n" + m_parts.requestWebBase + tno;
}

bool DesktopActions::copyText(const QString& text) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // setText returns nothing, so reading the text back is how a write that did not take effect is
    // noticed.
    return clipboard->text() == text;
}

QString DesktopActions::clipboardText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void DesktopActions::cancelSignIn() const
{
    if (m_parts.auth)
        m_parts.auth->cancel();
}

}  // namespace pendra
