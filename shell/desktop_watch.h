#pragma once
// Changes of the desktop that the windows follow: displays and the compositing manager.

#include <QObject>
#include <QTimer>

class QScreen;

namespace pendra::shell {

// Reports, once per burst, that a display was connected, disconnected, moved or resized.
class DisplayWatch : public QObject {
    Q_OBJECT
public:
    explicit DisplayWatch(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(const QScreen* screen);
    QTimer m_settle;
};

// Whether a compositing manager runs, checked every few seconds (one small query of the X server).
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);
    bool running() const { return m_running; }

signals:
    void changed();

private:
    bool m_running;
    QTimer m_poll;
};

}  // namespace pendra::shell
