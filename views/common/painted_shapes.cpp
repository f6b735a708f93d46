#include "painted_shapes.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGImageNode>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace pendra {
namespace {

// The icons, on a 24 × 24 grid: M x y (move), L x y (line), C x1 y1 x2 y2 x y (curve), O cx cy r
// (circle), Z (close). Their shapes are free; these are simple line drawings.
const std::map<QString, const char*>& iconPaths()
{
    // Very short lines, such as 12 17 to 12 17.5 in the warning, come out as dots because the pen
    // has round caps.
    static const std::map<QString, const char*> paths = {
        {"pin", "M9 3 L15 3 L14 9 L18 13 L6 13 L10 9 Z M12 13 L12 21"},
        {"open", "M14 4 L20 4 L20 10 M20 4 L11 13 M18 14 L18 20 L4 20 L4 6 L10 6"},
        {"warning", "M12 3 L22 20 L2 20 Z M12 9 L12 14 M12 17 L12 17.5"},
        {"calendar", "M4 6 L20 6 L20 20 L4 20 Z M4 10 L20 10 M8 3 L8 7 M16 3 L16 7"},
        {"trash", "M4 7 L20 7 M9 7 L9 4 L15 4 L15 7 M6 7 L7 20 L17 20 L18 7 M10 11 L10 16 M14 11 L14 16"},
        {"play", "M7 4 L19 12 L7 20 Z"},
        {"pause", "M8 5 L8 19 M16 5 L16 19"},
        {"magnifier", "O 10.5 10.5 6.5 M15.5 15.5 L20 20"},
        {"person", "O 12 8 4 M4 20 C 5 15 19 15 20 20"},
        {"menu", "M12 5 L12 5.5 M12 12 L12 12.5 M12 19 L12 19.5"},
        {"up", "M6 15 L12 9 L18 15"},
        {"down", "M6 9 L12 15 L18 9"},
        {"check", "M5 12.5 L10 17 L19 7"},
    };
    return paths;
}

// An unknown name gives an empty path, so the icon draws nothing.
QPainterPath iconPath(const QString& name)
{
    QPainterPath path;
    const auto it = iconPaths().find(name);
    if (it == iconPaths().end())
        return path;
    // A command's letter may stand right before its first number ("M14 4").
    static const QRegularExpression token(QStringLiteral("[A-Z]|-?[0-9.]+"));
    QStringList tokens;
    for (auto match = token.globalMatch(QString::fromLatin1(it->second)); match.hasNext();)
        tokens << match.next().captured();
    qsizetype i = 0;
    // Past the last token this yields 0 instead of reading beyond the list.
    const auto number = [&] { return i < tokens.size() ? tokens[i++].toDouble() : 0.0; };
    while (i < tokens.size()) {
        const QString command = tokens[i++];
        if (command == "M") {
            // x is read in a statement of its own: C++ does not fix the order in which arguments
            // are evaluated, so two number() calls in one argument list could swap x and y.
            const qreal x = number();
            path.moveTo(x, number());
        } else if (command == "L") {
            const qreal x = number();
            path.lineTo(x, number());
        } else if (command == "C") {
            const qreal x1 = number(), y1 = number(), x2 = number(), y2 = number(), x = number();
            path.cubicTo(x1, y1, x2, y2, x, number());
        } else if (command == "O") {
            const qreal cx = number(), cy = number(), r = number();
            path.addEllipse(QPointF(cx, cy), r, r);
        } else if (command == "Z") {
            path.closeSubpath();
        }
    }
    return path;
}

// A filled rounded box with a one-pixel border inside its edge, as a rectangle draws its own.
void paintFrame(QPainter* painter, const QRectF& box, qreal radius, const QColor& fill, const QColor& border)
{
    const qreal r = std::max<qreal>(0, std::min({radius, box.width() / 2, box.height() / 2}) - 0.5);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(border.alpha() > 0 ? QPen(border, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// A look drawn for a window, kept while a node shows it: the rows of a list that show the same
// shape share one texture.
std::shared_ptr<QSGTexture> sharedTexture(QQuickWindow* window, const QString& key, const std::function<QImage()>& draw)
{
    static QMutex guard;
    static std::map<std::pair<QQuickWindow*, QString>, std::weak_ptr<QSGTexture>> drawn;
    QMutexLocker lock(&guard);
    const std::pair<QQuickWindow*, QString> place{window, key};
    if (const auto found = drawn.find(place); found != drawn.end())
        if (std::shared_ptr<QSGTexture> texture = found->second.lock())
            return texture;
    // Looks that no node shows any more are forgotten whenever a new one is drawn.
    std::erase_if(drawn, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(draw()));
    drawn[place] = texture;
    return texture;
}

// The node of a shape: the picture of its look, and the share of that picture it holds.
class ShapeNode : public QSGNode {
public:
    explicit ShapeNode(QSGImageNode* image) { appendChildNode(image); }

    QSGImageNode* image() const { return static_cast<QSGImageNode*>(firstChild()); }

    QString key;
    std::shared_ptr<QSGTexture> texture;
};

}  // namespace

PaintedShape::PaintedShape(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QSGNode* PaintedShape::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<ShapeNode*>(old);
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    const QString key = QStringLiteral("%1 %2 %3x%4@%5")
                            .arg(QString::fromLatin1(metaObject()->className()), look())
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr);
    if (!node) {
        QSGImageNode* image = window()->createImageNode();
        image->setOwnsTexture(false);
        // Pixel for pixel: an item at a fractional place would blur its lines under a smooth filter.
        image->setFiltering(QSGTexture::Nearest);
        node = new ShapeNode(image);
    }
    if (node->key != key) {
        node->texture = sharedTexture(window(), key, [this, pixels, dpr] {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.scale(dpr, dpr);
            paint(&painter);
            return image;
        });
        node->key = key;
        node->image()->setTexture(node->texture.get());
    }
    node->image()->setRect(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr));
    return node;
}

void PaintedShape::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size())
        update();
}

LineIcon::LineIcon(QQuickItem* parent)
    : PaintedShape(parent)
{
    setImplicitSize(14, 14);
}

void LineIcon::setName(const QString& name)
{
    setLook(m_name, name);
}

void LineIcon::setStroke(const QColor& color)
{
    setLook(m_stroke, color);
}

void LineIcon::setFill(const QColor& color)
{
    setLook(m_fill, color);
}

void LineIcon::setLineWidth(qreal width)
{
    setLook(m_lineWidth, width);
}

QString LineIcon::look() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(m_name, m_stroke.name(QColor::HexArgb), m_fill.name(QColor::HexArgb))
        .arg(m_lineWidth);
}

void LineIcon::paint(QPainter* painter)
{
    paintIcon(painter, boundingRect());
}

void LineIcon::paintIcon(QPainter* painter, const QRectF& box) const
{
    if (box.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(box.topLeft());
    painter->scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(m_stroke, m_lineWidth * 24.0 / box.width());  // the width in the item's pixels, on the grid
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(m_fill);
    painter->drawPath(iconPath(m_name));
    painter->restore();
}

FramedIcon::FramedIcon(QQuickItem* parent)
    : LineIcon(parent)
{
    setImplicitSize(20, 20);
}

void FramedIcon::paint(QPainter* painter)
{
    paintFrame(painter, boundingRect(), m_radius, m_color, m_borderColor);
    // On whole pixels, as a centred icon of its own would lie, so that its lines are as sharp.
    const qreal side = std::min({m_iconSize, width(), height()});
    paintIcon(painter, QRectF(std::round((width() - side) / 2), std::round((height() - side) / 2), side, side));
}

QString FramedIcon::look() const
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(LineIcon::look(), m_color.name(QColor::HexArgb), m_borderColor.name(QColor::HexArgb))
        .arg(m_radius)
        .arg(m_iconSize);
}

void CornerBox::paint(QPainter* painter)
{
    // The fill stops half a pixel inside the item, where its antialiased edge meets the frame drawn
    // round the row.
    const qreal o = 0.5;
    const qreal w = width() - o;
    const qreal h = height() - o;
    // As in CSS, corners never take more than the side they sit on.
    const qreal r =
        std::max<qreal>(0, std::min({m_radius, height() / 2, m_roundLeft && m_roundRight ? width() / 2 : width()}) - o);
    const qreal rl = m_roundLeft ? r : 0;
    const qreal rr = m_roundRight ? r : 0;
    // The outline, from the bottom of the right side round to its top.
    QPainterPath outline;
    outline.moveTo(w, h - rr);
    if (rr > 0)
        outline.arcTo(QRectF(w - 2 * rr, h - 2 * rr, 2 * rr, 2 * rr), 0, -90);
    outline.lineTo(o + rl, h);
    if (rl > 0)
        outline.arcTo(QRectF(o, h - 2 * rl, 2 * rl, 2 * rl), 270, -90);
    outline.lineTo(o, o + rl);
    if (rl > 0)
        outline.arcTo(QRectF(o, o, 2 * rl, 2 * rl), 180, -90);
    outline.lineTo(w - rr, o);
    if (rr > 0)
        outline.arcTo(QRectF(w - 2 * rr, o, 2 * rr, 2 * rr), 90, -90);
    outline.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline, m_fillColor);
}

QString CornerBox::look() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(m_fillColor.name(QColor::HexArgb))
        .arg(m_radius)
        .arg(m_roundLeft)
        .arg(m_roundRight);
}

void SplitFace::paint(QPainter* painter)
{
    paintFrame(painter, boundingRect(), m_radius, m_fillColor, m_frameColor);
    // The parting line on whole pixels, as a thin rectangle lies.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRectF(m_mainWidth, 0, 1, height()), m_frameColor);
    painter->setPen(m_inkColor);
    painter->setOpacity(isEnabled() ? 1 : 0.45);
    painter->setFont(m_mainFont);
    painter->drawText(QRectF(0, 0, m_mainWidth, height()), Qt::AlignCenter, m_mainText);
    painter->setFont(m_soloFont);
    painter->drawText(QRectF(m_mainWidth, 0, width() - m_mainWidth, height()), Qt::AlignCenter, m_soloText);
}

QString SplitFace::look() const
{
    return QStringLiteral("%1|%2|%3|%4|%5 %6 %7 %8 %9")
               .arg(m_mainText, m_soloText, m_mainFont.key(), m_soloFont.key())
               .arg(m_mainWidth)
               .arg(m_radius)
               .arg(m_fillColor.name(QColor::HexArgb), m_frameColor.name(QColor::HexArgb),
                    m_inkColor.name(QColor::HexArgb)) +
           (isEnabled() ? QString() : QStringLiteral(" disabled"));
}

void SplitFace::itemChange(ItemChange change, const ItemChangeData& data)
{
    PaintedShape::itemChange(change, data);
    if (change == ItemEnabledHasChanged)
        update();
}

}  // namespace pendra
