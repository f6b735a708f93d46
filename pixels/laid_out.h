#pragma once
// Sizes of laid-out content and of windows that must fit on a display.

#include <QRect>
#include <QSize>

class QQuickItem;

namespace pendra::pixels {

// Lays out the item and everything in it now, as the next frame would. Positioners and layouts
// work out their sizes only when they are polished, and the items of a window that is not shown
// are never polished: a window sized from them before its first frame would get stale sizes.
void layOut(QQuickItem* root);

// A window of the wanted size on a display's work area, centred on it (logical pixels): no
// smaller than its minimum, but never larger than the area, which wins over the minimum (the
// window's content scrolls).
QRect fittedCentred(const QSize& wanted, const QSize& minimum, const QRect& area);

}  // namespace pendra::pixels
