#pragma once
// The views' engine: the views are compiled into the program, under this import path. It holds
// the parts the program gives its views and the singletons QML reaches them by (Tracker, Windows,
// Desktop, Placement); an object a view makes takes them from the engine that made it.

#include <QQmlEngine>
#include <QQmlParserStatus>

#include "view_parts.h"

namespace pendra {

class DesktopActions;
class TrackerActions;
class WindowActions;
class WindowPlacer;

class ViewEngine : public QQmlEngine {
    Q_OBJECT

public:
    explicit ViewEngine(ViewParts parts);
    ~ViewEngine() override;

    const ViewParts& parts() const { return m_parts; }
    TrackerActions& tracker() const { return *m_tracker; }
    WindowActions& windows() const { return *m_windows; }
    DesktopActions& desktop() const { return *m_desktop; }
    WindowPlacer& placer() const { return *m_placer; }

    // The engine that made `made` (an object a view made), or that runs a singleton's creation.
    static ViewEngine& of(const QObject* made);
    static ViewEngine& of(QJSEngine* engine);
    // One of the engine's singletons, handed to QML, which must not delete it.
    template <typename Singleton>
    static Singleton* handedToQml(Singleton& singleton)
    {
        QJSEngine::setObjectOwnership(&singleton, QJSEngine::CppOwnership);
        return &singleton;
    }

private:
    ViewParts m_parts;
    // Children of the engine: they outlive the views it destroys as it ends.
    TrackerActions* m_tracker;
    WindowActions* m_windows;
    DesktopActions* m_desktop;
    WindowPlacer* m_placer;
};

// An object a view makes: it takes the program's parts from the engine that made it, before QML
// sets a property or calls a method.
class ViewPart : public QQmlParserStatus {
public:
    void classBegin() final;
    void componentComplete() override {}
    // Made outside a view (a test): takes the parts from this engine.
    void takeParts(ViewEngine& engine);

protected:
    ViewEngine& views() const { return *m_views; }
    const ViewParts& parts() const { return m_views->parts(); }
    // Connects to the parts, once they are there.
    virtual void connectParts() {}

private:
    ViewEngine* m_views = nullptr;
};

}  // namespace pendra
