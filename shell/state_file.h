#pragma once
// "state.json" in the application data folder. Reads are direct; writes go to one writer thread
// in order, and a write still queued when a newer one arrives is replaced by it, so an older
// text never lands last and the caller never waits for the disk.

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "persistence.h"

namespace pendra::shell {

struct FileReadResult {
    std::optional<QString> text;  // none when the file does not exist
    QString error;                // set when reading failed
};

// Replaces `dir`/`name` through "<name>.tmp" and a rename; the temporary file is flushed to disk
// before the rename and the folder after it. Returns an error text, empty on success.
QString writeFileAtomically(const QString& dir, const QString& name, const QByteArray& content);
FileReadResult readUtf8File(const QString& path);

class StateFileStore {
public:
    explicit StateFileStore(QString dataDir);
    ~StateFileStore();  // writes what is still queued, then stops the writer
    StateFileStore(const StateFileStore&) = delete;
    StateFileStore& operator=(const StateFileStore&) = delete;

    FileReadResult read() const;
    // Queues the text; `done` (optional) is called on the writer thread with the error text.
    void write(QString json, std::function<void(QString)> done = {});
    // Waits until everything queued so far is on disk.
    void flush();

    QString path() const;

private:
    struct Pending {
        QByteArray content;
        std::vector<std::function<void(QString)>> done;
    };
    void run(std::stop_token stop);

    const QString m_dir;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::optional<Pending> m_pending;
    bool m_writing = false;
    std::jthread m_writer;
};

// The tracker's view of the state file.
class TrackerStateFile : public StateFile {
public:
    explicit TrackerStateFile(StateFileStore& store) : m_store(store) {}
    std::optional<std::string> read() override;
    void write(const std::string& json) override;

private:
    StateFileStore& m_store;
};

}  // namespace pendra::shell
