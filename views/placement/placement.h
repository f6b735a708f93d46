#pragma once
// Where the windows go: the arithmetic of edge, hotspot, centred and main-window placement.
// Positions and sizes are physical pixels unless a name says logical.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace pendra::placement {

struct Display {
    QString name;
    qreal scale = 1;
    QRect bounds;  // physical
};

struct Geometry {
    QPoint position;
    QSize size;
    bool operator==(const Geometry&) const = default;
};

// The preferred display when it is connected, else the primary one (index 0 when none is marked).
std::optional<Display> chosenDisplay(const std::vector<Display>& displays, int primaryIndex,
                                     const std::optional<QString>& preferred);
// The centre point that the work-area query is asked about.
QPoint workAreaProbe(const Display& display);
// The reported work area when it has a size, else the display's bounds.
QRect effectiveWorkArea(const Display& display, const QRect& reported);

// Strip and panel: sized to the content, centred on the work area, along the top or bottom edge.
// The alert frame's four windows, one along each edge of the work area.
enum class Edge { Top, Right, Bottom, Left };
// That edge's part of a band `band` wide inside `area`: the top and bottom parts span the whole
// width, the sides the height between them, so that the four tile the band without overlapping.
QRect edgeBand(const QRect& area, Edge edge, int band);

Geometry edgePlacement(const QSizeF& contentLogical, const Display& display, const QRect& workArea, bool bottom);
// The hotspot band along the strip's outer edge: over the time, or the full width.
Geometry hotspotPlacement(qreal scale, const QRect& strip, qreal timeLeftLogical, qreal timeWidthLogical,
                          bool fullWidth, bool bottom);
// Dialogs: sized to the content, centred on the display's whole bounds.
Geometry centredPlacement(const QSizeF& contentLogical, const Display& display);

struct LogicalGeometry {
    QPoint position;
    QSize size;
    bool operator==(const LogicalGeometry&) const = default;
};
// The main window's saved geometry ("cs:winstate:main"), or nothing when it is unusable.
std::optional<LogicalGeometry> restoredMainGeometry(const std::string& stored);
std::string mainGeometryText(const LogicalGeometry& geometry);
// The default size centred on a display's work area (logical), smaller where the area is, down to
// the minimum size, and below it only when the area is smaller still.
LogicalGeometry resetMainGeometry(const QRect& workArea);
// The main window's geometry as it is shown on these work areas (logical). It stays where it is
// while at least half of it lies on one work area that it fits; otherwise (its display was removed,
// or it is larger than the work area) it moves into the work area that holds most of it, or the
// nearest one, shrunk to it where it is larger.
LogicalGeometry shownMainGeometry(const LogicalGeometry& geometry, const std::vector<QRect>& workAreas);

}  // namespace pendra::placement
