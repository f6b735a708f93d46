#pragma once
// Logical and physical pixels: the one conversion that the shell and the views both need.

#include <QRect>

namespace pendra::pixels {

// Qt keeps a screen's top-left corner in device pixels and measures sizes in logical ones;
// this gives a logical rectangle on that screen in physical pixels.
QRect physicalRect(const QRect& logical, const QRect& screenGeometry, qreal scale);
// And back: a physical rectangle as Qt's window geometry on that screen.
QRect logicalRect(const QRect& physical, const QRect& screenGeometry, qreal scale);

}  // namespace pendra::pixels
