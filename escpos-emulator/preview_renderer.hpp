#pragma once
// Draws a parsed job as the paper would come out of a thermal receipt printer.
#include "escpos_parser.hpp"

#include <string>

namespace escpos_emulator {

// Writes a PNG of the job to `path`; false when it could not be written.
bool write_preview_png(const ParsedJob& job, const std::string& path);

}  // namespace escpos_emulator
