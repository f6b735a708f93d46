#include "pixels.h"

#include <algorithm>
#include <cmath>

#include "numbers.h"

namespace pendra::pixels {
namespace {

// Halves away from zero, as pixel positions have always been rounded here.
int nearestInt(qreal value)
{
    return saturatingCast<int>(std::round(value));
}

}  // namespace

QRect physicalRect(const QRect& logical, const QRect& screenGeometry, qreal scale)
{
    const QPoint origin = screenGeometry.topLeft();
    const QPoint offset = logical.topLeft() - origin;
    return {origin + QPoint(nearestInt(offset.x() * scale), nearestInt(offset.y() * scale)),
            QSize(nearestInt(logical.width() * scale), nearestInt(logical.height() * scale))};
}

// The smallest logical length that Qt turns into at least the physical one: Qt multiplies a
// logical size by the scale and rounds, so at 1.25 a length of 19 device pixels is 15 logical ones
// (18.75, rounded), not 16 (20).
int logicalLength(int physical, qreal scale)
{
    int logical = std::max(0, int(std::floor(physical / scale)));
    while (qRound(logical * scale) < physical)
        ++logical;
    return logical;
}

QRect logicalRect(const QRect& physical, const QRect& screenGeometry, qreal scale)
{
    const QPoint origin = screenGeometry.topLeft();
    const QPoint offset = physical.topLeft() - origin;
    return {origin + QPoint(nearestInt(offset.x() / scale), nearestInt(offset.y() / scale)),
            QSize(logicalLength(physical.width(), scale), logicalLength(physical.height(), scale))};
}

}  // namespace pendra::pixels
