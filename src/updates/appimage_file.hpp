#pragma once
// Recognises an AppImage and pulls one out of an archive or compressed stream.
#include <cstdint>
#include <span>
#include <string>

namespace ruvel::updates {

// The first bytes of a file: an x86-64 ELF carrying the AppImage magic ("AI" + type 1 or 2).
bool looks_like_appimage(std::span<const std::uint8_t> head);

// Writes the single AppImage found in the archive or compressed file at `archive_path`
// (tar, zip, … or a bare .gz/.xz/.zst stream) to `out_fd`, at most `max_size` bytes.
// Answers "" on success, else the reason.
std::string extract_appimage(const std::string& archive_path, int out_fd, std::uint64_t max_size);

}  // namespace ruvel::updates
