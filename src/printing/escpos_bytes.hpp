#pragma once
// Byte sequences the host itself adds around jobs.
#include <array>
#include <cstdint>

namespace ruvel::printing {

// ESC @: back to the printer's defaults.
inline constexpr std::array<std::uint8_t, 2> kInitialise{0x1B, 0x40};
// Three line feeds so the last line clears the cutter, then GS V 0 (full cut).
inline constexpr std::array<std::uint8_t, 6> kReceiptEnd{0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x00};
// ESC p 0 25 250: drawer pin 2, 50 ms on, 500 ms off.
inline constexpr std::array<std::uint8_t, 5> kDrawerPulse{0x1B, 0x70, 0x00, 0x19, 0xFA};

}  // namespace ruvel::printing
