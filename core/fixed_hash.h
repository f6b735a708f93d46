#pragma once
// A hash of bytes that is the same in every run, build and machine (the standard library's is
// implementation-defined): for what is stored and compared across runs.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pendra {

// 64 bits from the seed and the bytes, eight at a time, multiplied and folded.
inline std::uint64_t fixedHash(std::string_view bytes, std::uint64_t seed = 0x243f6a8885a308d3ull)
{
    constexpr std::uint64_t MULTIPLIER = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = seed ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * MULTIPLIER;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (i < bytes.size())
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * MULTIPLIER;
    return h ^ (h >> 32);
}

// 128 bits as 32 hexadecimal digits: two hashes with unrelated seeds.
inline std::string fixedHashText(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (const std::uint64_t seed : {0x243f6a8885a308d3ull, 0x13198a2e03707344ull}) {
        const std::uint64_t h = fixedHash(bytes, seed);
        for (int shift = 60; shift >= 0; shift -= 4)
            text += DIGITS[(h >> shift) & 0xf];
    }
    return text;
}

}  // namespace pendra
