// Stored settings text → load → save → load gives the same settings, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const pendra::Settings loaded = pendra::settingsFromText(text);
    const std::string saved = pendra::toJson(loaded).dump();
    const pendra::Settings again = pendra::settingsFromText(saved);
    if (!(again == loaded) || pendra::toJson(again).dump() != saved)
        std::abort();
    return 0;
}
