#pragma once
// The main window reopens where the user left it: its geometry is restored when the window is set
// up, saved 300 ms after the last move or resize, and reset when the user resets the positions.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include "view_engine.h"

namespace pendra {

class MainGeometry : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit MainGeometry(QObject* parent = nullptr);

    // Restores the saved geometry of the item's window and tracks it from then on.
    Q_INVOKABLE void attach(QQuickItem* item);
    // Forgets the saved geometry, centres the window at its default size on the display that holds
    // it, and shows and raises it.
    Q_INVOKABLE void reset();

private:
    // Moves the window into a work area when none shows it (see placement::shownMainGeometry).
    void keepOnScreen();
    void save();

    QPointer<QWindow> m_window;
    QTimer m_save;
};

}  // namespace pendra
