#pragma once
// Applies the placement arithmetic to the real windows and screens, and keeps the overlays on top.

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include "placement.h"
#include "view_parts.h"

namespace pendra {

// Whether the pointer lies inside the item's window, left and top edges included; true when that
// cannot be known.
bool cursorInWindow(const QQuickItem* item);

class WindowPlacer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Placement)
    QML_SINGLETON

public:
    WindowPlacer(const ViewParts& parts, QObject* parent);
    static WindowPlacer* create(QQmlEngine* engine, QJSEngine*);

    static std::vector<placement::Display> displays(int* primaryIndex);
    std::optional<placement::Display> chosenDisplay() const;

    // Strip and panel along the chosen edge; then, for the strip, the hotspot over its time.
    Q_INVOKABLE void placeAtEdge(QQuickItem* content);
    Q_INVOKABLE void placeHotspot(QQuickItem* strip, QQuickItem* timeGroup);
    Q_INVOKABLE void placeCentered(QQuickItem* content);
    // One of the alert's windows: ignoring the mouse, along that edge of the chosen display's work
    // area, as wide as the frame and its glow where a compositing manager blends it. Answers the
    // work area in the window's own coordinates (logical), where the frame is drawn; empty when
    // there is no display.
    QRect coverWorkAreaEdge(QWindow* window, placement::Edge edge, int frameWidth, int glowWidth) const;
    // The chosen display's work area in logical pixels; empty when unknown.
    QSize workAreaSize() const;
    // The widest an edge window may be: the work area's width; 0 when unknown.
    Q_INVOKABLE int edgeWidthLimit() const;
    // The tallest a dialog's window may be: 92 % of the work area's height, 760 when unknown.
    Q_INVOKABLE int dialogHeightLimit() const;
    // The widest a dialog's window may be: 96 % of the work area's width, 1600 when unknown.
    Q_INVOKABLE int dialogWidthLimit() const;
    // Every 10 s the overlays are put back above other windows.
    Q_INVOKABLE void keepOnTop();

signals:
    // A reset of the positions, a setting that moves the overlays or a change of the displays:
    // place the overlays again.
    void overlaysMoved();

private:
    // Placement moves the program's own windows; in the preview, nothing is placed.
    bool placing() const;
    QRect reportedWorkArea(const placement::Display& display) const;
    bool anchoredBottom(const placement::Display& display) const;
    // Sizes the content's window to it and places it on the chosen display; with no display
    // known, only the logical size is set.
    template <typename Place>
    void placeOnChosenDisplay(QQuickItem* content, Place place) const;

    const ViewParts& m_parts;
    QTimer m_keepOnTop;
};

}  // namespace pendra
