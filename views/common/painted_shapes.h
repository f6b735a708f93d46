#pragma once
// Small drawings that many rows repeat: line icons, boxes with only some corners rounded, the
// split button's face. Each look is drawn once per window and size into a texture that every item
// showing that look shares, so a row in view costs its item and a node, not a picture of its own.

#include <QColor>
#include <QFont>
#include <QQmlEngine>
#include <QQuickItem>

namespace pendra {

// An item drawn by `paint` whose look is a few properties: setting one to a new value tells of it
// and draws the item again. The shapes below name it in full, as the QML type registrar needs.
class PaintedShape : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit PaintedShape(QQuickItem* parent = nullptr);

    // Draws the shape in the item's coordinates.
    virtual void paint(QPainter* painter) = 0;

signals:
    void lookChanged();

protected:
    // What tells this shape's look from another's of the same kind; the size is added to it.
    virtual QString look() const = 0;

    template <typename T>
    void setLook(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit lookChanged();
        update();
    }

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
};

// A simple line drawing on a 24 × 24 grid, scaled to the item's size.
class LineIcon : public pendra::PaintedShape {
    Q_OBJECT
    QML_ELEMENT
    // One of: pin, open, warning, calendar, trash, play, pause, magnifier, person, menu, up, down, check.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY lookChanged)
    Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
    // In pixels of the drawn size.
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)

public:
    explicit LineIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor& color);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    void paint(QPainter* painter) override;

protected:
    QString look() const override;
    // The icon drawn into the box, given in the item's coordinates.
    void paintIcon(QPainter* painter, const QRectF& box) const;

private:
    QString m_name;
    QColor m_stroke{0x6b, 0x76, 0x82};
    QColor m_fill{Qt::transparent};
    qreal m_lineWidth = 2;
};

// An icon centred in a rounded frame, drawn as one picture: the button that shows only an icon in
// every row of a list (a framed rectangle would keep an image of its corners). The base is named
// in full: the QML type registrar finds it only so.
class FramedIcon : public pendra::LineIcon {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY lookChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY lookChanged)
    // The side of the icon's square.
    Q_PROPERTY(qreal iconSize MEMBER m_iconSize WRITE setIconSize NOTIFY lookChanged)

public:
    explicit FramedIcon(QQuickItem* parent = nullptr);

    void setColor(const QColor& c) { setLook(m_color, c); }
    void setBorderColor(const QColor& c) { setLook(m_borderColor, c); }
    void setRadius(qreal r) { setLook(m_radius, r); }
    void setIconSize(qreal side) { setLook(m_iconSize, side); }

    void paint(QPainter* painter) override;

protected:
    QString look() const override;

private:
    QColor m_color{Qt::transparent};
    QColor m_borderColor{Qt::transparent};
    qreal m_radius = 6;
    qreal m_iconSize = 12;
};

// A filled box whose left and right corners are rounded apart: the selected end of a segmented row.
class CornerBox : public pendra::PaintedShape {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor WRITE setFillColor NOTIFY lookChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(bool roundLeft MEMBER m_roundLeft WRITE setRoundLeft NOTIFY lookChanged)
    Q_PROPERTY(bool roundRight MEMBER m_roundRight WRITE setRoundRight NOTIFY lookChanged)

public:
    using PaintedShape::PaintedShape;

    void setFillColor(const QColor& c) { setLook(m_fillColor, c); }
    void setRadius(qreal r) { setLook(m_radius, r); }
    void setRoundLeft(bool on) { setLook(m_roundLeft, on); }
    void setRoundRight(bool on) { setLook(m_roundRight, on); }

    void paint(QPainter* painter) override;

protected:
    QString look() const override;

private:
    QColor m_fillColor{Qt::transparent};
    qreal m_radius = 10;
    bool m_roundLeft = true;
    bool m_roundRight = true;
};

// The face of a split button: one rounded frame round two labels, parted by a line at `mainWidth`.
// Lists carry a split button in every row; as one shared picture its frame and labels cost a row
// nothing but the item. The labels are drawn faded while the item is disabled.
class SplitFace : public pendra::PaintedShape {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mainText MEMBER m_mainText WRITE setMainText NOTIFY lookChanged)
    Q_PROPERTY(QString soloText MEMBER m_soloText WRITE setSoloText NOTIFY lookChanged)
    Q_PROPERTY(QFont mainFont MEMBER m_mainFont WRITE setMainFont NOTIFY lookChanged)
    Q_PROPERTY(QFont soloFont MEMBER m_soloFont WRITE setSoloFont NOTIFY lookChanged)
    Q_PROPERTY(qreal mainWidth MEMBER m_mainWidth WRITE setMainWidth NOTIFY lookChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(QColor fillColor MEMBER m_fillColor WRITE setFillColor NOTIFY lookChanged)
    Q_PROPERTY(QColor frameColor MEMBER m_frameColor WRITE setFrameColor NOTIFY lookChanged)
    Q_PROPERTY(QColor inkColor MEMBER m_inkColor WRITE setInkColor NOTIFY lookChanged)

public:
    using PaintedShape::PaintedShape;

    void setMainText(const QString& text) { setLook(m_mainText, text); }
    void setSoloText(const QString& text) { setLook(m_soloText, text); }
    void setMainFont(const QFont& font) { setLook(m_mainFont, font); }
    void setSoloFont(const QFont& font) { setLook(m_soloFont, font); }
    void setMainWidth(qreal width) { setLook(m_mainWidth, width); }
    void setRadius(qreal r) { setLook(m_radius, r); }
    void setFillColor(const QColor& c) { setLook(m_fillColor, c); }
    void setFrameColor(const QColor& c) { setLook(m_frameColor, c); }
    void setInkColor(const QColor& c) { setLook(m_inkColor, c); }

    void paint(QPainter* painter) override;

protected:
    QString look() const override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QString m_mainText;
    QString m_soloText;
    QFont m_mainFont;
    QFont m_soloFont;
    qreal m_mainWidth = 0;
    qreal m_radius = 10;
    QColor m_fillColor{Qt::transparent};
    QColor m_frameColor{Qt::transparent};
    QColor m_inkColor{Qt::black};
};

}  // namespace pendra
