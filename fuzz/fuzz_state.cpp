// Stored state text → load → save → load gives the same state, and nothing crashes on the way.
// The text goes through the real loader and saver over an in-memory storage and state file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_storage.h"
#include "persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    support::MemoryStorage storage;
    support::MemoryStateFile file;
    storage.entries[pendra::STATE_KEY] = std::string(reinterpret_cast<const char*>(data), size);
    const pendra::LoadResult loaded = pendra::loadState(storage, &file);
    if (!loaded.state)
        return 0;
    pendra::StateSaver saver(storage, &file, loaded);
    if (!saver.save(*loaded.state).saved())
        std::abort();
    const pendra::LoadResult again = pendra::loadState(storage, &file);
    const auto saved = storage.entry(pendra::STATE_KEY);
    if (!again.state || !(*again.state == *loaded.state) || again.recovered || file.current() != saved ||
        pendra::serializeState(*again.state) != *saved)
        std::abort();
    return 0;
}
