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
    // Copies: "" absent, "!" unreadable storage or file, "state:N" a state holding N seconds, anything else stored as is.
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
        QTest::newRow("file unreadable, backup") << "{broken" << "!" << "state:3" << 3.0 << recoveredBackup;
        QTest::newRow("primary nested too deep, file")
            << R"({"requests":[],"x":)" + QString("[").repeated(100'000) + QString("]").repeated(100'000) + "}"
            << "state:2" << "" << 2.0 << recoveredFile;
        QTest::newRow("primary with a number beyond a double, file")
            << R"({"requests":[],"idleLive":1e400})" << "state:2" << "" << 2.0 << recoveredFile;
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
        stateFile.unreadable = file == "!";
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
        QCOMPARE(result.state, std::optional(sample(3)));
        QCOMPARE(result.recovered, std::optional(RecoverySource::Backup));
    }

    void saveRotatesTheBackup()
    {
        MemoryStorage storage;
        MemoryStateFile file;
        StateSaver saver(storage, &file, loadState(storage, &file));
        QCOMPARE(saver.save(sample(1)), (SaveOutcome{true, true}));
        QCOMPARE(QString::fromStdString(storage.entries[STATE_KEY]), text(sample(1)));
        QVERIFY(!storage.entries.contains(BACKUP_KEY));
        QCOMPARE(QString::fromStdString(*file.text), text(sample(1)));

        saver.save(sample(2));
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(1)));
        saver.save(sample(2));  // the same state twice leaves the backup alone
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(1)));
        QCOMPARE(QString::fromStdString(storage.entries[STATE_KEY]), text(sample(2)));

        // What this saver wrote needs no read to become the backup.
        storage.failReads = true;
        saver.save(sample(3));
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(2)));
        storage.failReads = false;

        // A primary entry that another writer replaced is parsed before it may become the backup.
        storage.entries[STATE_KEY] = serializeState(sample(7));
        storage.writtenElsewhere = true;
        saver.save(sample(8));
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(7)));
        storage.entries[STATE_KEY] = "{broken";
        storage.writtenElsewhere = true;
        saver.save(sample(9));
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(7)));
    }

    void brokenPrimaryIsReplacedWithoutTouchingTheBackup()
    {
        for (const char* damaged : {"{broken", "null", R"({"requests":"no"})"}) {
            MemoryStorage storage;
            storage.entries[STATE_KEY] = damaged;
            storage.entries[BACKUP_KEY] = serializeState(sample(3));
            const LoadResult loaded = loadState(storage, nullptr);
            StateSaver(storage, nullptr, loaded).save(loaded.state.value_or(emptyState()));
            QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(3)));
        }
    }

    // Nothing could be read, but copies exist: the run starts empty and its saves go beside them,
    // so the unread copies are still there once reading works again.
    void unreadableCopiesAreNeverReplaced()
    {
        MemoryStorage storage;
        storage.entries[STATE_KEY] = serializeState(sample(1));
        storage.entries[BACKUP_KEY] = serializeState(sample(2));
        storage.failReads = true;
        MemoryStateFile file;
        file.text = serializeState(sample(3));
        file.unreadable = true;

        const LoadResult loaded = loadState(storage, &file);
        QVERIFY(!loaded.state);
        QVERIFY(recoveryNotice(loaded));
        StateSaver saver(storage, &file, loaded);
        QCOMPARE(saver.save(sample(4)), (SaveOutcome{false, true}));
        QCOMPARE(saver.save(sample(5)), (SaveOutcome{false, true}));
        QCOMPARE(storage.writes, 0);
        QCOMPARE(QString::fromStdString(*file.text), text(sample(3)));
        QCOMPARE(file.beside.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(file.beside.back()), text(sample(5)));

        // With only the primary unreadable and no state file, state.json stays unwritten as well:
        // a newer file would hide the unread primary at the next start.
        MemoryStateFile noFile;
        storage.writes = 0;
        StateSaver second(storage, &noFile, loadState(storage, &noFile));
        second.save(sample(6));
        QCOMPARE(storage.writes, 0);
        QVERIFY(!noFile.text);
        QCOMPARE(noFile.beside.size(), std::size_t(1));

        // Only the file unreadable (read because the primary entry is damaged): the storage saves
        // as usual, the file's text goes beside.
        storage.failReads = false;
        storage.entries[STATE_KEY] = "{broken";
        const LoadResult fromBackup = loadState(storage, &file);
        QCOMPARE(fromBackup.state, std::optional(sample(2)));
        StateSaver third(storage, &file, fromBackup);
        QCOMPARE(third.save(sample(7)), (SaveOutcome{true, true}));
        QCOMPARE(QString::fromStdString(storage.entries[STATE_KEY]), text(sample(7)));
        QCOMPARE(QString::fromStdString(*file.text), text(sample(3)));
    }

    // A run that reached the file but not the storage leaves the storage behind; the next start
    // takes the file, and the mark goes once the storage is written again.
    void storageThatFellBehindIsNotTakenAtTheNextStart()
    {
        MemoryStorage storage;
        storage.entries[STATE_KEY] = serializeState(sample(1));
        MemoryStateFile file;
        file.text = serializeState(sample(1));
        {
            StateSaver saver(storage, &file, loadState(storage, &file));
            storage.failWrites = true;
            QCOMPARE(saver.save(sample(2)), (SaveOutcome{false, true}));
            QVERIFY(file.newer);
        }
        storage.failWrites = false;
        const LoadResult loaded = loadState(storage, &file);
        QCOMPARE(loaded.state, std::optional(sample(2)));
        QCOMPARE(loaded.recovered, std::optional(RecoverySource::File));
        StateSaver saver(storage, &file, loaded);
        QCOMPARE(saver.save(sample(3)), (SaveOutcome{true, true}));
        QVERIFY(!file.newer);
        QCOMPARE(QString::fromStdString(storage.entries[BACKUP_KEY]), text(sample(1)));
        QCOMPARE(loadState(storage, &file).state, std::optional(sample(3)));
    }

    void failingStorageStillWritesTheFile()
    {
        MemoryStorage storage;
        storage.failReads = true;
        storage.failWrites = true;
        MemoryStateFile file;
        StateSaver(storage, &file, LoadResult{}).save(sample(4));
        QCOMPARE(QString::fromStdString(*file.text), text(sample(4)));
        const LoadResult loaded = loadState(storage, &file);
        QCOMPARE(loaded.state, std::optional(sample(4)));
        QCOMPARE(loaded.recovered, std::optional(RecoverySource::File));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
