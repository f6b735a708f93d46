// Stored state text → load → save → load gives the same state, and nothing crashes on the way.
// The text goes through the real loader and saver over an in-memory storage and state files.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_storage.h"
#include "persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    support::MemoryStorage storage;
    support::MemoryStateFile live;
    support::MemoryStateFile history;
    const pendra::StatePlaces places{storage, &live, &history};
    storage.entries[pendra::STATE_KEY] = std::string(reinterpret_cast<const char*>(data), size);
    const pendra::LoadResult loaded = pendra::loadState(places);
    if (!loaded.state)
        return 0;
    pendra::EpochMs now = 1'700'000'000'000;
    pendra::StateSaver saver(places, loaded, [&now] { return now += 1000; });
    if (!saver.save(*loaded.state).saved())
        std::abort();
    const pendra::LoadResult again = pendra::loadState(places);
    if (!again.state || !(*again.state == *loaded.state) || again.recovered ||
        live.current() != storage.entry(pendra::STATE_KEY) || history.current() != storage.entry(pendra::HISTORY_KEY))
        std::abort();
    return 0;
}
