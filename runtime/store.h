#pragma once
// The one owner of the tracker state at run time: it runs the core's rules, ticks every second,
// saves 400 ms after a saving action and every 10 s, and tells its listeners about a change at
// most once per turn of the event loop.

#include <QObject>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "context.h"
#include "persistence.h"

namespace pendra {

class EventBus;

struct StoreTimings {
    int tickMs = 1000;
    int autosaveMs = 10'000;
    int saveDebounceMs = 400;
    int nameRefreshMs = 300'000;
};

struct StoreServices {
    KeyValueStorage& storage;
    StateFile* stateFile = nullptr;
    EventBus* bus = nullptr;
    std::function<EpochMs()> clock = [] { return nowMs(); };
    std::function<std::string()> newId = [] { return pendra::newId(); };
    std::function<double()> idleThresholdSecs = [] { return 1200.0; };
    std::function<void(const RecoveryNotice&)> showRecovery;
    std::function<void(const QString& scope)> refreshNames;
    // The final save reached no copy at all.
    std::function<void(const RecoveryNotice&)> showUnsavedAtQuit;
    // history.json, beside the state file.
    StateFile* historyFile = nullptr;
};

class StateWriter;

class Store : public QObject {
    Q_OBJECT
public:
    explicit Store(StoreServices services, StoreTimings timings = {}, QObject* parent = nullptr);
    ~Store() override;

    // The owner's start-up. The state loads on another thread, so the windows show at once (with
    // no requests) however long the history; then, back on this thread: drop undecided time,
    // start a pause period if not logging, the recovery notice, the timers, the first name
    // refresh. Actions performed or dispatched before that run after it, in their order.
    void start();
    // Waits for the load begun by start() and finishes the start-up; the event loop does this by
    // itself, the save at quit first.
    void awaitLoad();
    bool loaded() const { return m_saver != nullptr; }
    // The local storage the state is kept in; the views keep small entries of their own there.
    KeyValueStorage& storage() const { return m_services.storage; }

    const TrackerState& state() const { return m_state; }
    const OwnerVars& ownerVars() const { return m_vars; }

    // An action of the tracker: the step it takes from the state as it is when it runs.
    using Action = std::function<Step(const TrackerState&, const Context&)>;
    // Runs the action against the current state and settles its step (pause transitions), after
    // the load when it has not finished; `saveSoon`: the state is saved in 400 ms rather than with
    // the next autosave.
    void perform(const Action& action, bool saveSoon);
    // Runs an action by its name in the core's table, as a scripted scene names it (the screenshot
    // tool); an unknown name changes nothing and is logged as an error.
    void dispatch(const std::string& name, const Json& args = Json::object());
    void onIdleSecs(double seconds);
    void onAwaySecs(double seconds);
    // Hands the current state to the writer at once.
    void saveNow();
    // Saves the current state and waits until it is written: the save at quit. Tells the user
    // when it reached no copy.
    SaveOutcome finalSave();

signals:
    // At most once per turn of the event loop; read state() for the state as it is then.
    void changed();
    // Once, when the loaded state has been taken over.
    void stateLoaded();

private:
    StatePlaces places() const { return {m_services.storage, m_services.stateFile, m_services.historyFile}; }
    Context context() const;
    void finishStart(const LoadResult& loaded);
    void adopt(Step&& step, bool persist);
    void scheduleSave();
    void scheduleNotify();

    StoreServices m_services;
    StoreTimings m_timings;
    std::unique_ptr<StateSaver> m_saver;
    std::unique_ptr<StateWriter> m_writer;  // after the saver it uses, so it stops first
    TrackerState m_state;
    OwnerVars m_vars;
    bool m_started = false;
    std::future<LoadResult> m_loading;
    // Actions sent before the load finished, in their order.
    std::vector<std::function<void()>> m_beforeLoad;
    bool m_notifyPending = false;
    QTimer m_tick;
    QTimer m_autosave;
    QTimer m_saveDebounce;
    QTimer m_nameRefresh;
};

}  // namespace pendra
