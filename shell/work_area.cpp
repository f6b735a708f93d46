#include "work_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace pendra::shell {

QRect physicalRect(const QRect& logical, const QRect& screenGeometry, qreal scale)
{
    const QPoint origin = screenGeometry.topLeft();
    const QPoint offset = logical.topLeft() - origin;
    return {origin + QPoint(int(std::lround(offset.x() * scale)), int(std::lround(offset.y() * scale))),
            QSize(int(std::lround(logical.width() * scale)), int(std::lround(logical.height() * scale)))};
}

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
    return {0, 0, 0, 0};
}

WorkArea primaryWorkArea()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? physicalWorkArea(*primary) : WorkArea{0, 0, 0, 0};
}

}  // namespace pendra::shell
