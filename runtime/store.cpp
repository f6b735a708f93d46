/*
 * Computes a Step from m_state for each action, tick and activity report, and lets adopt take it
 * over and schedule the save and the notification. The load runs on another thread and queues
 * awaitLoad, which builds the saver and the writer; until then actions wait in m_beforeLoad.
 * m_state has no lock, so the calls belong on the store's own thread.
 */
#include "store.h"

#include <QCoreApplication>
#include <malloc.h>

#include "accounting.h"
#include "actions.h"
#include "event_bus.h"
#include "log_categories.h"
#include "state_writer.h"

namespace pendra {
namespace {

// Saving and loading a long history free tens of megabytes that malloc would otherwise keep.
constexpr std::size_t LARGE_HISTORY_ENTRIES = 10'000;

void returnFreedMemory()
{
    malloc_trim(0);
}

// Runs on the writer's thread. Both conditions must hold for the trim: a history of 9,999 entries,
// or a save that left the history alone, does not cause one.
SaveOutcome saveState(StateSaver& saver, const TrackerState& state)
{
    const SaveOutcome outcome = saver.save(state);
    // Writing a long history freed what its text took.
    if (saver.wroteHistory() && state.history.size() >= LARGE_HISTORY_ENTRIES)
        returnFreedMemory();
    return outcome;
}

}  // namespace

Store::Store(StoreServices services, StoreTimings timings, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_timings(timings)
{
    m_saveDebounce.setSingleShot(true);
    m_saveDebounce.setInterval(m_timings.saveDebounceMs);
    connect(&m_saveDebounce, &QTimer::timeout, this, &Store::saveNow);
    m_tick.setInterval(m_timings.tickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { perform(pendra::tick, false); });
    m_autosave.setInterval(m_timings.autosaveMs);
    connect(&m_autosave, &QTimer::timeout, this, &Store::scheduleSave);
    m_nameRefresh.setInterval(m_timings.nameRefreshMs);
    connect(&m_nameRefresh, &QTimer::timeout, this, [this] {
        if (m_services.refreshNames)
            m_services.refreshNames("auto");
    });
}

Store::~Store()
{
    // The loading thread reads m_services and posts to this object, so it must end before any
    // member is destroyed.
    if (m_loading.valid())
        m_loading.wait();
}

Context Store::context() const
{
    // One clock reading gives both the time and the day, so a step never gets them from different
    // sides of midnight.
    const EpochMs now = m_services.clock();
    return {now, todayKey(now), m_services.newId, m_vars};
}

void Store::start()
{
    if (m_started)
        return;
    m_started = true;
    // Listening from the start. Activity reported before the state has loaded is dropped: each
    // report carries the whole idle and away time so far, so the first one after the load has it.
    if (EventBus* bus = m_services.bus) {
        connect(bus, &EventBus::idleSeconds, this, &Store::onIdleSecs);
        connect(bus, &EventBus::awaySeconds, this, &Store::onAwaySecs);
        connect(bus, &EventBus::refreshNames, this, [this](const QString& scope) {
            if (m_services.refreshNames)
                m_services.refreshNames(scope);
        });
    }
    m_loading = std::async(std::launch::async, [this] {
        LoadResult loaded = loadState(places());
        returnFreedMemory();  // what parsing needed on the way
        // Posted before the result is returned, so awaitLoad may run slightly early; its get()
        // then waits for the rest.
        QMetaObject::invokeMethod(this, &Store::awaitLoad, Qt::QueuedConnection);
        return loaded;
    });
}

void Store::awaitLoad()
{
    // get() leaves the future invalid, so whichever of the queued call and finalSave comes second
    // does nothing.
    if (m_loading.valid())
        finishStart(m_loading.get());
}

void Store::finishStart(const LoadResult& loaded)
{
    // From here loaded() is true, so the deferred actions below run instead of queueing again.
    m_saver = std::make_unique<StateSaver>(places(), loaded, m_services.clock);
    m_writer =
        std::make_unique<StateWriter>([saver = m_saver.get()](const TrackerState& s) { return saveState(*saver, s); });
    Step step = startUp(loaded.state, context());
    m_state = std::move(*step.next);
    m_vars = step.vars;
    if (const auto notice = recoveryNotice(loaded); notice && m_services.showRecovery)
        m_services.showRecovery(*notice);
    m_tick.start();
    m_autosave.start();
    m_nameRefresh.start();
    scheduleNotify();
    for (auto& deferred : std::exchange(m_beforeLoad, {}))
        deferred();
    emit stateLoaded();
    if (m_services.refreshNames)
        m_services.refreshNames("auto");
}

void Store::perform(const Action& action, bool saveSoon)
{
    if (!loaded()) {
        m_beforeLoad.push_back([this, action, saveSoon] { perform(action, saveSoon); });
        return;
    }
    // The action and settle share one context, and so the same instant and vars.
    const Context now = context();
    adopt(settle(m_state, action(m_state, now), now), saveSoon);
}

void Store::dispatch(const std::string& name, const Json& args)
{
    if (!isAction(name)) {
        qCCritical(lcRuntime, "unknown action \"%s\": nothing done", name.c_str());
        return;
    }
    qCDebug(lcRuntime, "action %s", name.c_str());
    if (!loaded()) {
        m_beforeLoad.push_back([this, name, args] { dispatch(name, args); });
        return;
    }
    adopt(pendra::dispatch(m_state, name, args, context()), savesSoon(name));
}

void Store::onIdleSecs(double seconds)
{
    if (!loaded())
        return;
    adopt(pendra::onIdleSecs(m_state, seconds, m_services.idleThresholdSecs(), context()), false);
}

void Store::onAwaySecs(double seconds)
{
    if (!loaded())
        return;
    adopt(pendra::onAwaySecs(m_state, seconds, context()), false);
}

void Store::adopt(Step&& step, bool persist)
{
    // The vars are taken over even when the step brings no new state; only a new state leads to a
    // save or a notification.
    m_vars = step.vars;
    if (!step.next)
        return;
    m_state = std::move(*step.next);
    if (persist)
        scheduleSave();
    scheduleNotify();
}

void Store::scheduleSave()
{
    // Starting a running timer begins its interval again: with 400 ms, requests at 0 and 300 ms
    // give one save at 700 ms. The autosave passes through here too.
    m_saveDebounce.start();
}

void Store::saveNow()
{
    m_saveDebounce.stop();
    // Before the load there is no writer, so the still empty state is not written over the stored
    // one.
    if (m_writer)
        m_writer->save(m_state);
}

SaveOutcome Store::finalSave()
{
    // A quit during the load first finishes the start-up, deferred actions included, so the loaded
    // state is what gets saved.
    awaitLoad();
    m_saveDebounce.stop();
    if (!m_writer)
        return {};
    const SaveOutcome outcome = m_writer->saveAndWait(m_state);
    if (!outcome.saved() && m_services.showUnsavedAtQuit)
        m_services.showUnsavedAtQuit(unsavedAtQuitNotice());
    return outcome;
}

void Store::scheduleNotify()
{
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a listener that changes the state again gets another
            // notification.
            m_notifyPending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

}  // namespace pendra
