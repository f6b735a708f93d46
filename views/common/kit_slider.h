#pragma once
// The kit's slider without a controls style: a value between `from` and `to`, in steps of
// `stepSize` when it is above 0, set by pressing or dragging along the item, by the arrow, Page
// and Home/End keys, and by accessibility tools (`increase`, `decrease`, and the value). `moved`
// tells of every change the user made; a value set from outside never emits it. The value is
// written from C++, so a binding on it is kept and follows its model again after a drag. The
// track and the handle are the QML's children, placed by `visualPosition`.

#include <QQuickItem>

namespace pendra {

class KitSlider : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal from READ from WRITE setFrom NOTIFY rangeChanged)
    Q_PROPERTY(qreal to READ to WRITE setTo NOTIFY rangeChanged)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged)
    Q_PROPERTY(qreal visualPosition READ visualPosition NOTIFY positionChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    // The handle's width: the part of the item's width that the handle's centre never enters.
    Q_PROPERTY(qreal handleWidth READ handleWidth WRITE setHandleWidth NOTIFY handleWidthChanged)
    // The names accessibility tools read a slider's range from.
    Q_PROPERTY(qreal minimumValue READ from NOTIFY rangeChanged)
    Q_PROPERTY(qreal maximumValue READ to NOTIFY rangeChanged)

public:
    explicit KitSlider(QQuickItem* parent = nullptr);

    qreal from() const { return m_from; }
    qreal to() const { return m_to; }
    qreal value() const { return m_value; }
    qreal stepSize() const { return m_stepSize; }
    qreal visualPosition() const;
    bool pressed() const { return m_pressed; }
    qreal handleWidth() const { return m_handleWidth; }
    void setFrom(qreal from);
    void setTo(qreal to);
    void setValue(qreal value);
    void setStepSize(qreal stepSize);
    void setHandleWidth(qreal width);

    // The value at a position along the range (0 … 1), within the range and on a step.
    qreal valueAt(qreal position) const;

    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();

signals:
    void rangeChanged();
    void valueChanged();
    void stepSizeChanged();
    void positionChanged();
    void pressedChanged();
    void handleWidthChanged();
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveTo(qreal value);
    void moveToPoint(qreal x);
    void setPressed(bool pressed);
    qreal step() const;

    qreal m_from = 0;
    qreal m_to = 1;
    qreal m_value = 0;
    qreal m_stepSize = 0;
    qreal m_handleWidth = 0;
    bool m_pressed = false;
};

}  // namespace pendra
