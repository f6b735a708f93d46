/*
 * Turns presses, drags and keys into a value between two ends and announces what changed. A
 * pointer position passes through moveToPoint and valueAt, which clamp and snap it, while keys add
 * or subtract a step or jump to an end. Both paths meet in moveTo, which sets the value and then
 * emits moved.
 */
#include "kit_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace pendra {

KitSlider::KitSlider(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

qreal KitSlider::visualPosition() const
{
    // Equal ends would divide by zero, so the handle rests at the start.
    if (m_to == m_from)
        return 0;
    return std::clamp((m_value - m_from) / (m_to - m_from), 0.0, 1.0);
}

// A new end leaves the value as it is, even outside the range; visualPosition clamps what is
// shown.
void KitSlider::setFrom(qreal from)
{
    if (qFuzzyCompare(from, m_from))
        return;
    m_from = from;
    emit rangeChanged();
    emit positionChanged();
}

void KitSlider::setTo(qreal to)
{
    if (qFuzzyCompare(to, m_to))
        return;
    m_to = to;
    emit rangeChanged();
    emit positionChanged();
}

void KitSlider::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
    emit positionChanged();
}

void KitSlider::setStepSize(qreal stepSize)
{
    if (stepSize == m_stepSize)
        return;
    m_stepSize = stepSize;
    emit stepSizeChanged();
}

void KitSlider::setHandleWidth(qreal width)
{
    if (width == m_handleWidth)
        return;
    m_handleWidth = width;
    emit handleWidthChanged();
}

qreal KitSlider::valueAt(qreal position) const
{
    qreal value = m_from + std::clamp(position, 0.0, 1.0) * (m_to - m_from);
    // Steps count from m_from, and rounding can pass the end, hence the clamp below: from 0 to 10
    // with step 4, position 1 gives 10 / 4 = 2.5, rounds to 3, makes 12 and returns 10.
    if (m_stepSize > 0)
        value = m_from + std::round((value - m_from) / m_stepSize) * m_stepSize;
    return std::clamp(value, std::min(m_from, m_to), std::max(m_from, m_to));
}

// A key or a tool's step: the step size, or a hundredth of the range without one.
qreal KitSlider::step() const
{
    return m_stepSize > 0 ? m_stepSize : std::abs(m_to - m_from) / 100;
}

void KitSlider::increase()
{
    moveTo(std::min(m_value + step(), std::max(m_from, m_to)));
}

void KitSlider::decrease()
{
    moveTo(std::max(m_value - step(), std::min(m_from, m_to)));
}

void KitSlider::moveTo(qreal value)
{
    if (value == m_value)
        return;
    setValue(value);
    emit moved();
}

void KitSlider::moveToPoint(qreal x)
{
    // The handle's centre travels the width less one handle: with width 200 and handle 20, x 10 is
    // position 0, x 100 is 0.5 and x 190 is 1.
    const qreal span = width() - m_handleWidth;
    moveTo(valueAt(span > 0 ? (x - m_handleWidth / 2) / span : 0));
}

void KitSlider::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    // While pressed, a drag along the slider is the slider's, never the scrolling view's around it.
    setKeepMouseGrab(pressed);
    emit pressedChanged();
}

void KitSlider::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true);
    moveToPoint(event->position().x());
}

void KitSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        moveToPoint(event->position().x());
}

void KitSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed)
        moveToPoint(event->position().x());
    setPressed(false);
}

// The grab can be lost without a release, and pressed must not stay set then.
void KitSlider::mouseUngrabEvent()
{
    setPressed(false);
}

void KitSlider::keyPressEvent(QKeyEvent* event)
{
    const qreal low = std::min(m_from, m_to);
    const qreal high = std::max(m_from, m_to);
    // A tenth of the range, but at least one step: for 0 to 100, 10 with step 5 and 20 with step
    // 20.
    const qreal page = std::max(step(), (high - low) / 10);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up: increase(); break;
    case Qt::Key_Left:
    case Qt::Key_Down: decrease(); break;
    case Qt::Key_PageUp: moveTo(std::min(m_value + page, high)); break;
    case Qt::Key_PageDown: moveTo(std::max(m_value - page, low)); break;
    case Qt::Key_Home: moveTo(low); break;
    case Qt::Key_End: moveTo(high); break;
    default: event->ignore();
    }
}

}  // namespace pendra
