#pragma once
// When the red frame shows: 350 ms after nothing is logged any more (and no snooze holds it
// back), along the edges of the chosen display's work area; hidden at once when logging resumes.
// The frame is four windows, one per edge, each with its own controller.

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QRect>
#include <functional>
#include <optional>

#include "placement.h"
#include "view_engine.h"
#include "window_id.h"

namespace pendra {

inline constexpr int ALERT_SHOW_DELAY_MS = 350;
inline constexpr int ALERT_FRAME_WIDTH = 7;
// The glow inside the frame, drawn only where a compositing manager blends it.
inline constexpr int ALERT_GLOW_WIDTH = 70;

// The edge an alert window lies along; none for any other window.
std::optional<placement::Edge> alertEdge(WindowId window);

class AlertController : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool due READ due NOTIFY dueChanged)
    // The view's root item, whose window is the alert window.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
    // Which of the alert's windows that is: its edge.
    Q_PROPERTY(pendra::windows::WindowId window MEMBER m_window NOTIFY windowChanged)
    // The work area in the window's coordinates: where the whole frame is drawn, of which the
    // window shows its edge's part.
    Q_PROPERTY(QRect workArea READ workArea NOTIFY workAreaChanged)
    Q_PROPERTY(int frameWidth READ frameWidth CONSTANT)
    Q_PROPERTY(int glowWidth READ glowWidth CONSTANT)

public:
    explicit AlertController(QObject* parent = nullptr);

    bool due() const { return m_due; }
    QQuickItem* area() const { return m_area; }
    int frameWidth() const { return ALERT_FRAME_WIDTH; }
    int glowWidth() const { return ALERT_GLOW_WIDTH; }
    QRect workArea() const { return m_workArea; }
    void setArea(QQuickItem* area);

    // Re-evaluates the rule with the state and the time now.
    void refresh();

    // The window operations; made by a view, it uses the real windows and state.
    std::function<void()> coverAndShow;
    std::function<void()> hide;
    std::function<bool()> isDue;

signals:
    void dueChanged();
    void areaChanged();
    void windowChanged();
    void workAreaChanged();

private:
    void connectParts() override;
    void setDue(bool due);

    bool m_due = false;
    QQuickItem* m_area = nullptr;
    WindowId m_window = WindowId::Alert;
    QRect m_workArea;
    QTimer m_showDelay;
};

}  // namespace pendra
