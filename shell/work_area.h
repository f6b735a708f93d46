#pragma once
// Work areas of the real screens in physical pixels.

#include <QPoint>
#include <QRect>
#include <array>

#include "desktop.h"

class QScreen;

namespace pendra::shell {

WorkArea physicalWorkArea(const QScreen& screen);
WorkArea workAreaAt(QPoint physicalPoint);

}  // namespace pendra::shell
