#pragma once
// The program's windows as the views use them, handed to QML as the singleton Windows: showing and
// hiding them as the table of windows says, opening a dialog, and how the desktop draws them.

#include <QObject>
#include <QQmlEngine>

#include "view_parts.h"

namespace pendra {

class WindowActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Windows)
    QML_SINGLETON
    // "light" or "dark", as the settings say.
    Q_PROPERTY(QString theme READ theme NOTIFY settingsChanged)
    Q_PROPERTY(int hotspotShowDelayMs READ hotspotShowDelayMs NOTIFY settingsChanged)
    // Without a compositing manager the overlays are drawn opaque: their transparent pixels would be black.
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)
    // Whether the platform makes a whole window translucent (X11 does; Wayland and the offscreen
    // platform do not, and say so at every try): asked once.
    Q_PROPERTY(bool windowOpacity READ windowOpacity CONSTANT)

public:
    WindowActions(const ViewParts& parts, QObject* parent);
    static WindowActions* create(QQmlEngine* engine, QJSEngine*);

    Q_INVOKABLE void showWindow(pendra::windows::WindowId id);
    Q_INVOKABLE void hideWindow(pendra::windows::WindowId id);
    // The add window with a fresh picker, the send window, the finish window for a request.
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openSend();
    Q_INVOKABLE void openFinish(const QString& id);

    QString theme() const;
    int hotspotShowDelayMs() const;
    bool composited() const;
    bool windowOpacity() const { return m_windowOpacity; }

signals:
    void settingsChanged();
    // The shell saw a compositing manager start or stop.
    void compositedChanged();

private:
    const ViewParts& m_parts;
    bool m_windowOpacity;
};

}  // namespace pendra
