#pragma once
// Work areas of the real screens in physical pixels, as the work-area commands answer them.

#include <QPoint>
#include <QRect>
#include <array>

class QScreen;

namespace pendra::shell {

using WorkArea = std::array<int, 4>;  // x, y, width, height; all 0 when unknown

WorkArea physicalWorkArea(const QScreen& screen);
WorkArea workAreaAt(QPoint physicalPoint);
WorkArea primaryWorkArea();

}  // namespace pendra::shell
