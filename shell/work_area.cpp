/*
 * Finds a screen's usable area in physical pixels, either for a given screen or for the one whose
 * full geometry holds a physical point.
 */
#include "work_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "pixels.h"

namespace pendra::shell {

using pixels::physicalRect;

WorkArea physicalWorkArea(const QScreen& screen)
{
    const QRect r = physicalRect(screen.availableGeometry(), screen.geometry(), screen.devicePixelRatio());
    return {r.x(), r.y(), r.width(), r.height()};
}

WorkArea workAreaAt(QPoint physicalPoint)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (physicalRect(screen->geometry(), screen->geometry(), screen->devicePixelRatio()).contains(physicalPoint))
            return physicalWorkArea(*screen);
    }
    // No screen holds the point: the caller gets an area of zero size.
    return {0, 0, 0, 0};
}

}  // namespace pendra::shell
