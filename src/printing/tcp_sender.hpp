#pragma once
// Raw jobs over TCP, as a network receipt printer or the emulator takes them.
#include "lib/command_result.hpp"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace ruvel::printing {

// Connects to host:port within `connect_limit`, writes the whole job and closes the
// connection without reading. Answers null, or the cashier's error text.
CommandResult send_over_tcp(const std::string& host, std::uint16_t port,
                            std::span<const std::uint8_t> job,
                            std::chrono::milliseconds connect_limit);

}  // namespace ruvel::printing
