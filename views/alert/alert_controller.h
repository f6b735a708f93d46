#pragma once
// When the red frame shows: 350 ms after nothing is logged any more (and no snooze holds it
// back), over the chosen display's work area; hidden at once when logging resumes.

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <functional>

namespace pendra {

inline constexpr int ALERT_SHOW_DELAY_MS = 350;
inline constexpr int ALERT_FRAME_WIDTH = 7;
// The glow inside the frame, drawn only where a compositing manager blends it.
inline constexpr int ALERT_GLOW_WIDTH = 70;

class AlertController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool due READ due NOTIFY dueChanged)
    // The view's root item, whose window is the alert window.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(int frameWidth READ frameWidth CONSTANT)
    Q_PROPERTY(int glowWidth READ glowWidth CONSTANT)

public:
    explicit AlertController(QObject* parent = nullptr);

    bool due() const { return m_due; }
    QQuickItem* area() const { return m_area; }
    int frameWidth() const { return ALERT_FRAME_WIDTH; }
    int glowWidth() const { return ALERT_GLOW_WIDTH; }
    void setArea(QQuickItem* area);

    // Re-evaluates the rule with the state and the time now.
    void refresh();

    // The window operations, replaceable in tests.
    std::function<void()> coverAndShow;
    std::function<void()> hide;
    std::function<bool()> isDue;

signals:
    void dueChanged();
    void areaChanged();

private:
    void setDue(bool due);

    bool m_due = false;
    QQuickItem* m_area = nullptr;
    QTimer m_showDelay;
};

}  // namespace pendra
