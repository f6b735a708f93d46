#pragma once
// What the parts of the program tell whoever listens: the user's activity, the overlays to place
// again, a look-up of the request names, a dialog to open. A signal emitted on another thread
// reaches a receiver on its own thread, queued.

#include <QObject>
#include <QString>

#include "window_id.h"

namespace pendra {

// Why the overlays must be placed again.
enum class PlacementCause {
    ResetPositions,   // the user asked for the positions from the start
    SettingsChanged,  // a setting moved them
    DisplaysChanged,
};

class EventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Whole seconds without input, and away (locked or asleep): once a second, in that order.
    void idleSeconds(quint64 seconds);
    void awaySeconds(quint64 seconds);
    void placeOverlays(pendra::PlacementCause cause);
    // Look the request names up again; `scope` says who asked, for the log ("manual", "auto").
    void refreshNames(const QString& scope);
    // A dialog window opens (add, send, finish); the finish window for that request.
    void openDialog(pendra::WindowId id, const QString& requestId);
};

}  // namespace pendra
