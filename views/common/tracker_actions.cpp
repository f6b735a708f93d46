/*
 * Packs a view's call into a closure over its arguments and hands it to the store, which supplies
 * the state and context that the closure passes to the core function of the same name. Nothing
 * here keeps tracker state, and no method reports an action's outcome to its caller. The closures
 * own what they capture, with Qt strings first turned into UTF-8 standard strings, because an
 * action may run after the method that made it has returned.
 */
#include "tracker_actions.h"

#include "store.h"
#include "time_helpers.h"
#include "view_engine.h"

namespace pendra {

TrackerActions::TrackerActions(Store& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

TrackerActions* TrackerActions::create(QQmlEngine* engine, QJSEngine*)
{
    // The engine made this object in its own constructor, so QML gets that one rather than a
    // second, marked as owned by C++ so that QML's garbage collection leaves it alone.
    return ViewEngine::handedToQml(ViewEngine::of(engine).tracker());
}

void TrackerActions::run(const Action& action, bool saveSoon)
{
    m_store.perform(action, saveSoon);
}

void TrackerActions::togglePause()
{
    // The namespace is spelled out because inside the class the bare name would find this method,
    // not the core's free function. The same holds for the calls below.
    run([](auto& state, auto& context) { return pendra::togglePause(state, context); });
}

void TrackerActions::snooze(double minutes)
{
    run([minutes](auto& state, auto& context) { return pendra::snooze(state, context, minutes); });
}

void TrackerActions::pauseRow(const QString& id)
{
    run([id = id.toStdString()](auto& state, auto& context) { return pendra::pauseRow(state, context, id); });
}

void TrackerActions::resumeRow(const QString& id)
{
    run([id = id.toStdString()](auto& state, auto& context) { return pendra::resumeRow(state, context, id); });
}

void TrackerActions::soloRow(const QString& id)
{
    run([id = id.toStdString()](auto& state, auto& context) { return pendra::soloRow(state, context, id); });
}

void TrackerActions::setAbsolute(const QString& id, double seconds)
{
    run([id = id.toStdString(), seconds](auto& state, auto& context) {
        return pendra::setAbsolute(state, context, id, seconds);
    });
}

void TrackerActions::redistribute(const QString& id, double share)
{
    run([id = id.toStdString(), share](auto& state, auto& context) {
        return pendra::redistribute(state, context, id, share);
    });
}

void TrackerActions::applyIdle(double amount)
{
    run([amount](auto& state, auto& context) { return pendra::applyIdle(state, context, amount); });
}

void TrackerActions::dismissIdle()
{
    // The three dismissals pass false; every other action here takes the default and is saved
    // soon.
    run([](auto& state, auto& context) { return pendra::dismissIdle(state, context); }, false);
}

void TrackerActions::applyAway(double amount)
{
    run([amount](auto& state, auto& context) { return pendra::applyAway(state, context, amount); });
}

void TrackerActions::dismissAway()
{
    run([](auto& state, auto& context) { return pendra::dismissAway(state, context); }, false);
}

void TrackerActions::applyPause(double amount)
{
    run([amount](auto& state, auto& context) { return pendra::applyPause(state, context, amount); });
}

void TrackerActions::dismissPause()
{
    run([](auto& state, auto& context) { return pendra::dismissPause(state, context); }, false);
}

void TrackerActions::activate(const QString& tno)
{
    run([tno = tno.toStdString()](auto& state, auto& context) { return pendra::activate(state, context, tno); });
}

void TrackerActions::soloActivate(const QString& tno)
{
    run([tno = tno.toStdString()](auto& state, auto& context) { return pendra::soloActivate(state, context, tno); });
}

void TrackerActions::removeByTno(const QString& tno)
{
    run([tno = tno.toStdString()](auto& state, auto& context) { return pendra::removeByTno(state, context, tno); });
}

void TrackerActions::activateAssignable(const AssignableRequest& request, bool solo)
{
    // The request is copied whole, since the caller's object may be gone when a delayed action
    // runs. The captured flag then picks which core function gets it.
    run([request, solo](auto& state, auto& context) {
        return solo ? pendra::soloActivateAssignable(state, context, request)
                    : pendra::activateAssignable(state, context, request);
    });
}

void TrackerActions::commitIdleDays(DaySeconds days)
{
    // The list arrives by value and is moved into the closure, so it is not copied again here. The
    // lambda is not mutable, which makes its captures const: the core can read the list but not
    // empty it.
    run([days = std::move(days)](auto& state, auto& context) { return pendra::commitIdleDays(state, context, days); });
}

void TrackerActions::commitAwayDays(DaySeconds days)
{
    run([days = std::move(days)](auto& state, auto& context) { return pendra::commitAwayDays(state, context, days); });
}

void TrackerActions::commitPauseDays(DaySeconds days)
{
    run([days = std::move(days)](auto& state, auto& context) { return pendra::commitPauseDays(state, context, days); });
}

void TrackerActions::toggleDay(const QString& id, const QString& date)
{
    // The date travels as text and is not parsed here.
    run([id = id.toStdString(), date = date.toStdString()](auto& state, auto& context) {
        return pendra::toggleDay(state, context, id, date);
    });
}

void TrackerActions::adjustDayWeight(const QString& id, const QString& date, double delta)
{
    // No range is checked: a zero or negative delta reaches the core as given.
    run([id = id.toStdString(), date = date.toStdString(), delta](auto& state, auto& context) {
        return pendra::adjustDayWeight(state, context, id, date, delta);
    });
}

void TrackerActions::equalizeDays(const QString& id)
{
    run([id = id.toStdString()](auto& state, auto& context) { return pendra::equalizeDays(state, context, id); });
}

void TrackerActions::commitSingle(const QString& id, double amount, const QString& mode)
{
    // The mode is not checked here, so a word other than the three the header names still reaches
    // the core.
    run([id = id.toStdString(), amount, mode = mode.toStdString()](auto& state, auto& context) {
        return pendra::commitSingle(state, context, id, amount, mode);
    });
}

void TrackerActions::commitBulk(std::vector<Selection> selections, bool finish)
{
    // The closure becomes a std::function, which must be copyable, so capturing a move-only type
    // here would not compile.
    run([selections = std::move(selections), finish](auto& state, auto& context) {
        return pendra::commitBulk(state, context, selections, finish);
    });
}

void TrackerActions::redistributePair(const QString& idA, const QString& idB, double heldA, double heldB)
{
    // Both ids are strings and both amounts are doubles, so the compiler would not notice two of
    // them swapped: keep the order of the parameters.
    run([idA = idA.toStdString(), idB = idB.toStdString(), heldA, heldB](auto& state, auto& context) {
        return pendra::redistributePair(state, context, idA, idB, heldA, heldB);
    });
}

QString TrackerActions::clock(double seconds) const
{
    // Formats only and never touches the store. The header's 1:05:09 is 3909 seconds: 3600 + 5 ×
    // 60 + 9.
    return QString::fromStdString(formatClock(seconds));
}

}  // namespace pendra
