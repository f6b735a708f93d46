#pragma once
// The state's files ("state.json", "history.json") in the application data folder. Reads are
// direct; writes go to one writer thread per file in order, and a write still queued when a newer
// one arrives is replaced by it, so an older text never lands last and the caller never waits for
// the disk.

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "failure_notice.h"
#include "persistence.h"
#include "result.h"

namespace pendra::shell {

// Replaces `dir`/`name` through "<name>.tmp" and a rename; the temporary file is flushed to disk
// before the rename and the folder after it.
Result<> writeFileAtomically(const QString& dir, const QString& name, const QByteArray& content);
// The file's content; none when it does not exist.
Result<std::optional<QByteArray>> readFileBytes(const QString& path);
// The same as UTF-8 text.
Result<std::optional<QString>> readUtf8File(const QString& path);

class StateFileStore {
public:
    // The file `name` ("state.json", "history.json") in the data folder.
    explicit StateFileStore(QString dataDir, QString name = QStringLiteral("state.json"));
    ~StateFileStore();  // writes what is still queued, then stops the writer
    StateFileStore(const StateFileStore&) = delete;
    StateFileStore& operator=(const StateFileStore&) = delete;

    Result<std::optional<QString>> read() const;
    // Queues the content; `done` (optional) hears on the writer thread whether it was written.
    using Written = std::function<void(const Result<>&)>;
    void write(QByteArray content, Written done = {});
    // Waits until everything queued so far is on disk.
    void flush();

    QString dir() const { return m_dir; }
    QString name() const { return m_name; }
    QString path() const;

private:
    struct Pending {
        QByteArray content;
        std::vector<Written> done;
    };
    void run(std::stop_token stop);

    const QString m_dir;
    const QString m_name;
    FailureNotice m_writes;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::optional<Pending> m_pending;
    bool m_writing = false;
    std::jthread m_writer;
};

// The tracker's view of a state file. Its writes go through the store's writer and wait for it,
// so they belong on the thread that saves the tracker state, never on the interface's thread. A run
// that must not replace the file saves beside it, to "<name>-<UTC time>.json".
class TrackerStateFile : public StateFile {
public:
    explicit TrackerStateFile(StateFileStore& store);
    StorageRead read() override;
    StorageRead head(std::size_t bytes) override;
    bool write(const std::string& text) override;
    bool writeBeside(const std::string& text) override;
    std::vector<SideCopy> sideCopies() override;
    void removeSideCopies(const std::vector<std::string>& names) override;

    // The file that this run's saves go to while the file cannot be read.
    QString besidePath() const { return m_store.dir() + "/" + m_besideName; }

private:
    QStringList sideNames() const;

    StateFileStore& m_store;
    const QString m_sidePrefix;
    const QString m_besideName;
    FailureNotice m_besideWrites;
    bool m_besideAnnounced = false;
};

}  // namespace pendra::shell
