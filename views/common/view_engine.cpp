/*
 * Builds the engine the views run in, with its singletons, and leads an object made by a view back
 * to that engine and its parts. An object from any other engine ends the program.
 */
#include "view_engine.h"

#include <QFont>
#include <QGuiApplication>

#include "desktop_actions.h"
#include "tracker_actions.h"
#include "window_actions.h"
#include "window_placer.h"

namespace pendra {

// The singletons take m_parts, not the parameter, which has been moved from by then; m_parts must
// stay declared before them.
ViewEngine::ViewEngine(ViewParts parts)
    : m_parts(std::move(parts))
    , m_tracker(new TrackerActions(m_parts.store, this))
    , m_windows(new WindowActions(m_parts, this))
    , m_desktop(new DesktopActions(m_parts, this))
    , m_placer(new WindowPlacer(m_parts, this))
{
    addImportPath("qrc:/qt/qml");
    // The views' body text: Inter at 13 px, wherever a view names no other.
    if (qGuiApp) {
        QFont body(QStringLiteral("Inter"));
        body.setPixelSize(13);
        QGuiApplication::setFont(body);
    }
}

ViewEngine::~ViewEngine() = default;

ViewEngine& ViewEngine::of(const QObject* made)
{
    return of(qmlEngine(made));
}

ViewEngine& ViewEngine::of(QJSEngine* engine)
{
    auto* views = qobject_cast<ViewEngine*>(engine);
    if (!views)
        qFatal("A view was made outside the views' engine");
    return *views;
}

void ViewPart::classBegin()
{
    // ViewPart is no QObject itself, so the cast goes across to the object's QObject side.
    takeParts(ViewEngine::of(dynamic_cast<const QObject*>(this)));
}

void ViewPart::takeParts(ViewEngine& engine)
{
    // Set first, because parts() reads through this pointer in connectParts.
    m_views = &engine;
    connectParts();
}

}  // namespace pendra
