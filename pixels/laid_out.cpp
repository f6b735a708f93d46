#include "laid_out.h"

#include <QQuickItem>
#include <algorithm>

namespace pendra::pixels {
namespace {

// Children before their parents: a positioner places what its children measured.
void polishTree(QQuickItem* item)
{
    for (QQuickItem* child : item->childItems())
        polishTree(child);
    item->ensurePolished();
}

}  // namespace

void layOut(QQuickItem* root)
{
    if (!root)
        return;
    // A second pass: a parent may have given its children widths that change their heights
    // (wrapped text, nested columns).
    polishTree(root);
    polishTree(root);
}

QRect fittedCentred(const QSize& wanted, const QSize& minimum, const QRect& area)
{
    const QSize size = wanted.expandedTo(minimum).boundedTo(area.size());
    return {QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2), size};
}

}  // namespace pendra::pixels
