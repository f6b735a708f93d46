/*
 * Computes window rectangles from displays, work areas and content sizes, without touching a
 * window or a screen. Overlay and dialog placement scales logical content to physical pixels, and
 * the main window's functions stay in logical ones. A stored main geometry passes through
 * restoredMainGeometry, which checks the text, and then through shownMainGeometry, which fits it
 * to the displays there are now. The functions keep no state, so each result depends on the
 * arguments alone.
 */
#include "placement.h"

#include <algorithm>
#include <cmath>

#include "json_text.h"
#include "laid_out.h"
#include "numbers.h"
#include "pixels.h"

namespace pendra::placement {
namespace {

constexpr int MAIN_WIDTH = 900;
constexpr int MAIN_HEIGHT = 640;
constexpr int MAIN_MIN_WIDTH = 560;
constexpr int MAIN_MIN_HEIGHT = 420;

// Halves away from zero, as pixel positions have always been rounded here.
int nearestInt(qreal value)
{
    return saturatingCast<int>(std::round(value));
}

// Rounds up to whole logical pixels before scaling, so that the window covers the content's last
// partial pixel: a width of 100.2 at scale 1.5 becomes 101, then 151.5 before the final rounding,
// not 150.3.
QSize physicalSize(const QSizeF& logical, qreal scale)
{
    const qreal w = std::ceil(logical.width());
    const qreal h = std::ceil(logical.height());
    return {ceiledInt(w * scale), ceiledInt(h * scale)};
}

}  // namespace

std::optional<Display> chosenDisplay(const std::vector<Display>& displays, int primaryIndex,
                                     const std::optional<QString>& preferred)
{
    // Displays without a name are passed over, so an empty preference matches none and the primary
    // display is tried next.
    if (preferred)
        for (const Display& d : displays)
            if (!d.name.isEmpty() && d.name == *preferred)
                return d;
    if (primaryIndex >= 0 && primaryIndex < int(displays.size()))
        return displays[std::size_t(primaryIndex)];
    return std::nullopt;
}

QPoint workAreaProbe(const Display& display)
{
    return {display.bounds.x() + display.bounds.width() / 2, display.bounds.y() + display.bounds.height() / 2};
}

QRect effectiveWorkArea(const Display& display, const QRect& reported)
{
    return reported.width() > 0 && reported.height() > 0 ? reported : display.bounds;
}

QRect edgeBand(const QRect& area, Edge edge, int band)
{
    // Half the area is the limit, so opposite bands cannot overlap: with a height of 10 and a band
    // of 8, top and bottom get 5 each and the sides a height of 0.
    const int across = std::min(band, area.height() / 2);
    const int side = std::min(band, area.width() / 2);
    switch (edge) {
    case Edge::Top: return {area.x(), area.y(), area.width(), across};
    // QRect::bottom() is y + height - 1, hence the + 1; right() below works the same way.
    case Edge::Bottom: return {area.x(), area.bottom() + 1 - across, area.width(), across};
    case Edge::Left: return {area.x(), area.y() + across, side, area.height() - 2 * across};
    case Edge::Right: return {area.right() + 1 - side, area.y() + across, side, area.height() - 2 * across};
    }
    return {};
}

Geometry edgePlacement(const QSizeF& contentLogical, const Display& display, const QRect& workArea, bool bottom)
{
    const QSize size = physicalSize(contentLogical, display.scale);
    const int x = roundedInt(workArea.x() + (workArea.width() - size.width()) / 2.0);
    const int y = bottom ? workArea.y() + workArea.height() - size.height() : workArea.y();
    return {{x, y}, size};
}

Geometry hotspotPlacement(qreal scale, const QRect& strip, qreal timeLeftLogical, qreal timeWidthLogical,
                          bool fullWidth, bool bottom)
{
    // At least 3 physical pixels, so that a scale below 1 does not make the band thinner.
    const int height = std::max(3, roundedInt(3 * scale));
    int width = strip.width();
    int x = strip.x();
    if (!fullWidth) {
        // The time gets 4 logical pixels of margin on each side. At scale 2, a time 50 wide gives
        // (50 + 8) * 2 = 116, more than the minimum of 80; with the strip at x 100 and the time 20
        // into it, the band starts at 100 + 16 * 2 = 132. Where the minimum wins, the extra width
        // lies on the right.
        width = std::max(roundedInt(40 * scale), ceiledInt((timeWidthLogical + 8) * scale));
        x = roundedInt(strip.x() + (timeLeftLogical - 4) * scale);
    }
    const int y = bottom ? strip.y() + strip.height() - height : strip.y();
    return {{x, y}, {width, height}};
}

Geometry centredPlacement(const QSizeF& contentLogical, const Display& display)
{
    const QSize size = physicalSize(contentLogical, display.scale);
    const QRect& d = display.bounds;
    return {
        {roundedInt(d.x() + (d.width() - size.width()) / 2.0), roundedInt(d.y() + (d.height() - size.height()) / 2.0)},
        size};
}

std::optional<LogicalGeometry> restoredMainGeometry(const std::string& stored)
{
    const auto value = parseJsonText<nlohmann::json>(stored);
    if (!value.is_object() || !value.contains("x") || !value.contains("y") || !value["x"].is_number() ||
        !value["y"].is_number())
        return std::nullopt;
    const auto dimension = [&](const char* key, int fallback) {
        // A size that is missing, not a number or 0 takes the default. Others are raised to the
        // minimum below: a stored width of 300 becomes 560, and so does a negative one.
        const double v = value.contains(key) && value[key].is_number() ? value[key].get<double>() : 0;
        return v == 0 ? fallback : nearestInt(v);
    };
    return LogicalGeometry{
        {nearestInt(value["x"].get<double>()), nearestInt(value["y"].get<double>())},
        {std::max(MAIN_MIN_WIDTH, dimension("w", MAIN_WIDTH)), std::max(MAIN_MIN_HEIGHT, dimension("h", MAIN_HEIGHT))}};
}

std::string mainGeometryText(const LogicalGeometry& g)
{
    // The keys are those restoredMainGeometry reads; ordered_json writes them in the order given
    // here.
    return nlohmann::ordered_json{
        {"x", g.position.x()}, {"y", g.position.y()}, {"w", g.size.width()}, {"h", g.size.height()}}
        .dump();
}

LogicalGeometry shownMainGeometry(const LogicalGeometry& geometry, const std::vector<QRect>& workAreas)
{
    const QRect window(geometry.position, geometry.size);
    const auto overlap = [&window](const QRect& area) {
        // Rectangles that do not meet intersect in an empty one, which counts as 0. The product is
        // taken in 64 bits so that large areas do not overflow an int.
        const QRect common = window.intersected(area);
        return qint64(common.width()) * common.height();
    };
    // Between the nearest edges; 0 where they meet.
    const auto distance = [&window](const QRect& area) {
        const int dx = std::max({0, area.left() - window.right(), window.left() - area.right()});
        const int dy = std::max({0, area.top() - window.bottom(), window.top() - area.bottom()});
        return std::hypot(double(dx), double(dy));
    };
    // The larger overlap comes first and the distance settles a tie, above all when the window
    // lies outside every area and all overlaps are 0.
    const auto target = std::min_element(workAreas.begin(), workAreas.end(), [&](const QRect& a, const QRect& b) {
        return overlap(a) != overlap(b) ? overlap(a) > overlap(b) : distance(a) < distance(b);
    });
    if (target == workAreas.end() || target->isEmpty())
        return geometry;
    const bool fits = window.width() <= target->width() && window.height() <= target->height();
    // Half is compared without a division. A window of 900 x 640 has 576000 pixels and stays if
    // 288000 lie on the area, for instance 450 columns at full height.
    if (fits && 2 * overlap(*target) >= qint64(window.width()) * window.height())
        return geometry;
    // The size is bounded before the position, because std::clamp needs its upper limit to be no
    // less than the lower one. On an area from 0 to 1920, a window 900 wide at x 1800 moves to
    // 1920 - 900 = 1020.
    const QSize size = geometry.size.boundedTo(target->size());
    const QPoint position(std::clamp(window.x(), target->left(), target->left() + target->width() - size.width()),
                          std::clamp(window.y(), target->top(), target->top() + target->height() - size.height()));
    return {position, size};
}

LogicalGeometry resetMainGeometry(const QRect& workArea)
{
    const QRect r = pixels::fittedCentred({MAIN_WIDTH, MAIN_HEIGHT}, {MAIN_MIN_WIDTH, MAIN_MIN_HEIGHT}, workArea);
    return {r.topLeft(), r.size()};
}

}  // namespace pendra::placement
