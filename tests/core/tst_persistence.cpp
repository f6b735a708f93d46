#include "core_support.h"
#include "memory_storage.h"
#include "persistence.h"

using namespace pendra;
using support::MemoryStateFile;
using support::MemoryStorage;

namespace {

TrackerState sample(double held)
{
    TrackerState s;
    s.requests = {support::request("a", held)};
    return s;
}

QString text(const TrackerState& s)
{
    return QString::fromStdString(serializeState(s));
}

}  // namespace

class PersistenceTest : public QObject {
    Q_OBJECT
private slots:
    // Copies: "" absent, "!" unreadable storage, "state:N" a state holding N seconds, anything else stored as is.
    void loadOutcomes_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<double>("startedWith");  // -1: empty state
        QTest::addColumn<QString>("message");     // "" no dialog

        const QString recoveredFile =
            "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze zálohy (souboru "
            "state.json).\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí.";
        const QString recoveredBackup =
            "Uložená data se nepodařilo načíst z hlavního úložiště, ale Pendra je obnovil ze zálohy (záložní "
            "kopie).\n\nZkontroluj prosím, že seznam požadavků a naběhané časy sedí.";
        const QString lost = "Uložená data byla poškozena a nepodařilo se je obnovit ze žádné zálohy.\n\nPendra "
                             "začíná s prázdným seznamem. Rozdělaný čas z minulé relace už bohužel není k dispozici.";

        QTest::newRow("first start") << "" << "" << "" << -1.0 << "";
        QTest::newRow("primary ok") << "state:1" << "state:2" << "state:3" << 1.0 << "";
        QTest::newRow("primary null") << "null" << "state:2" << "state:3" << -1.0 << "";
        QTest::newRow("primary absent, file") << "" << "state:2" << "state:3" << 2.0 << recoveredFile;
        QTest::newRow("primary broken, file") << "{broken" << "state:2" << "" << 2.0 << recoveredFile;
        QTest::newRow("storage unreadable, file") << "!" << "state:2" << "" << 2.0 << recoveredFile;
        QTest::newRow("primary not a state, file") << R"({"requests":7})" << "state:2" << "" << 2.0 << recoveredFile;
        QTest::newRow("broken, no file, backup") << "{broken" << "" << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("empty file counts as missing") << "" << "<empty>" << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("invalid file counts as missing") << "" << "nope" << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("file not a state") << "" << "[1,2]" << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("absent, nothing usable") << "" << "" << "{broken" << -1.0 << "";
        QTest::newRow("broken, nothing usable") << "{broken" << "" << "{broken" << -1.0 << lost;
    }
    void loadOutcomes()
    {
        QFETCH(QString, primary);
        QFETCH(QString, file);
        QFETCH(QString, backup);
        QFETCH(double, startedWith);
        QFETCH(QString, message);

        auto copy = [](const QString& traits) -> std::optional<std::string> {
            if (traits.isEmpty())
                return std::nullopt;
            if (traits == "<empty>")
                return std::string();
            if (traits.startsWith("state:"))
                return serializeState(sample(traits.mid(6).toDouble()));
            return traits.toStdString();
        };
        MemoryStorage storage;
        if (primary == "!")
            storage.failReads = true;
        else if (auto t = copy(primary))
            storage.entries[STATE_KEY] = *t;
        if (auto t = copy(backup))
            storage.entries[BACKUP_KEY] = *t;
        MemoryStateFile stateFile;
        stateFile.text = copy(file);

        const LoadResult result = loadState(storage, &stateFile);
        if (startedWith < 0)
            QVERIFY(!result.state);
        else
            QCOMPARE(result.state, std::optional(sample(startedWith)));
        const auto notice = recoveryNotice(result);
        QCOMPARE(notice ? QString::fromStdString(notice->message) : QString(), message);
        if (notice)
            QCOMPARE(notice->title, std::string("Pendra — obnova dat"));
    }

    void withoutStateFileTheBackupFollowsThePrimary()
    {
        MemoryStorage storage;
        storage.entries[BACKUP_KEY] = serializeState(sample(3));
        const LoadResult result = loadState(storage, nullptr);
        QCOMPARE(result, (LoadResult{sample(3), RecoverySource::Backup, false}));
    }

    void saveRotatesTheBackup()
    {
        MemoryStorage storage;
        MemoryStateFile file;
        saveState(sample(1), storage, &file);
        QCOMPARE(QString::fromStdString(storage.entries[STATE_KEY]), text(sample(1)));
        QVERIFY(!storage.entries.contains(BACKUP_KEY));
        QCOMPARE(QString::fromStdString(*file.text), text(sample(1)));

        saveState(sample(2), storage, &file);
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(1)));
        saveState(sample(2), storage, &file);  // the same state twice leaves the backup alone
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(1)));
        QCOMPARE(QString::fromStdString(storage.entries[STATE_KEY]), text(sample(2)));
    }

    void brokenPrimaryIsReplacedWithoutTouchingTheBackup()
    {
        for (const char* damaged : {"{broken", "null", R"({"requests":"no"})"}) {
            MemoryStorage storage;
            storage.entries[STATE_KEY] = damaged;
            storage.entries[BACKUP_KEY] = serializeState(sample(3));
            const LoadResult loaded = loadState(storage, nullptr);
            saveState(loaded.state.value_or(emptyState()), storage, nullptr);
            QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(3)));
        }
    }

    void failingStorageStillWritesTheFile()
    {
        MemoryStorage storage;
        storage.failReads = true;
        storage.failWrites = true;
        MemoryStateFile file;
        saveState(sample(4), storage, &file);
        QCOMPARE(QString::fromStdString(*file.text), text(sample(4)));
        QCOMPARE(loadState(storage, &file), (LoadResult{sample(4), RecoverySource::File, true}));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
