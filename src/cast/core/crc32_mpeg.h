#pragma once
// CRC-32/MPEG-2, the checksum of transport-stream program tables: polynomial 0x04C11DB7,
// initial value all ones, no reflection, no final inversion.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Crc32MpegDetail {
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> kTable = makeTable();
} // namespace Crc32MpegDetail

class Crc32Mpeg
{
public:
    static constexpr uint32_t compute(const uint8_t *data, size_t size)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i)
            crc = (crc << 8) ^ Crc32MpegDetail::kTable[((crc >> 24) ^ data[i]) & 0xFF];
        return crc;
    }
};

// The standard check value of the algorithm.
static_assert([] {
    constexpr uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    return Crc32Mpeg::compute(digits, sizeof digits) == 0x0376E6E7u;
}());
