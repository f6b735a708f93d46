#pragma once
// Opens the panel when the pointer rests on the hotspot: at once (at most every 120 ms), or after
// a delay, and then only when the pointer is still inside.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <functional>

#include "view_engine.h"

namespace pendra {

class HotspotController : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int delayMs READ delayMs WRITE setDelayMs NOTIFY delayMsChanged)
    Q_PROPERTY(QQuickItem* area MEMBER m_area)

public:
    explicit HotspotController(QObject* parent = nullptr);

    int delayMs() const { return m_delayMs; }
    void setDelayMs(int delayMs);

    Q_INVOKABLE void pointerEntered() { pointerMoved(); }
    Q_INVOKABLE void pointerMoved();
    Q_INVOKABLE void pointerLeft();

    // What the controller does and sees; made by a view, it uses the real panel and pointer.
    std::function<void()> showPanel;
    std::function<bool()> pointerInside;
    std::function<qint64()> clockMs;

signals:
    void delayMsChanged();

private:
    void connectParts() override;

    QPointer<QQuickItem> m_area;
    int m_delayMs = 0;
    qint64 m_lastShowMs = -1;
    QTimer m_timer;
};

}  // namespace pendra
