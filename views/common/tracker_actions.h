#pragma once
// The tracker's actions as the views call them: one typed method each, handed to QML as the
// singleton Tracker (the invokable ones) and used by the view models. Each runs the core's action
// directly against the store's state (after the load when it has not finished), so a misspelt
// action is an error of the compiler or of the call, never a name that silently does nothing.

#include <QObject>
#include <QQmlEngine>
#include <functional>

#include "actions.h"

namespace pendra {

class Store;

class TrackerActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tracker)
    QML_SINGLETON

public:
    explicit TrackerActions(Store& store, QObject* parent = nullptr);

    static TrackerActions* create(QQmlEngine* engine, QJSEngine*);

    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void snooze(double minutes);
    Q_INVOKABLE void pauseRow(const QString& id);
    Q_INVOKABLE void resumeRow(const QString& id);
    Q_INVOKABLE void soloRow(const QString& id);
    Q_INVOKABLE void setAbsolute(const QString& id, double seconds);
    Q_INVOKABLE void redistribute(const QString& id, double share);
    Q_INVOKABLE void applyIdle(double amount);
    Q_INVOKABLE void dismissIdle();
    Q_INVOKABLE void applyAway(double amount);
    Q_INVOKABLE void dismissAway();
    Q_INVOKABLE void applyPause(double amount);
    Q_INVOKABLE void dismissPause();
    Q_INVOKABLE void activate(const QString& tno);
    Q_INVOKABLE void soloActivate(const QString& tno);
    Q_INVOKABLE void removeByTno(const QString& tno);
    // Seconds as the views show a time ("1:05:09").
    Q_INVOKABLE QString clock(double seconds) const;

    void activateAssignable(const AssignableRequest& request, bool solo);
    void commitIdleDays(DaySeconds days);
    void commitAwayDays(DaySeconds days);
    void commitPauseDays(DaySeconds days);
    void toggleDay(const QString& id, const QString& date);
    void adjustDayWeight(const QString& id, const QString& date, double delta);
    void equalizeDays(const QString& id);
    // `mode`: "continue", "finish" or "finishNoTime".
    void commitSingle(const QString& id, double amount, const QString& mode);
    void commitBulk(std::vector<Selection> selections, bool finish);
    void redistributePair(const QString& idA, const QString& idB, double heldA, double heldB);

private:
    using Action = std::function<Step(const TrackerState&, const Context&)>;
    // `saveSoon`: saved in 400 ms rather than with the next autosave (not for a dismissal).
    void run(const Action& action, bool saveSoon = true);

    Store& m_store;
};

}  // namespace pendra
