// Small helpers shared by the route files: time, ids, hashing, numbers, phones.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ruvel {

using json = nlohmann::json;

// Local time as "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD"; offsets in seconds / days.
std::string now_text(std::int64_t offset_seconds = 0);
std::string today(int offset_days = 0);
std::int64_t unix_now();
// "YYYY-MM-DD" (+ optional time) to its date part when it looks like a date, else "".
std::string date_part(std::string_view text);
// Adds days to a "YYYY-MM-DD" date.
std::string add_days(const std::string& date, int days);
// Compact date "YYYYMMDD" of today.
std::string today_compact();

std::string random_hex(size_t bytes);
std::string uuid4();
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);  // raw bytes
std::string base64url(std::string_view data);
std::string base64url_decode(std::string_view text);
std::string url_decode(std::string_view text, bool plus_as_space = true);

// Numbers that may arrive as JSON numbers or numeric text; fallback otherwise.
double num(const json& value, double fallback = 0);
double num(std::string_view text, double fallback = 0);
inline double num(const std::string& text, double fallback = 0) {
  return num(std::string_view(text), fallback);
}
inline double num(const char* text, double fallback = 0) {
  return num(std::string_view(text), fallback);
}
std::int64_t to_i64(const json& value, std::int64_t fallback = 0);
std::int64_t to_i64(std::string_view text, std::int64_t fallback = 0);
inline std::int64_t to_i64(const std::string& text, std::int64_t fallback = 0) {
  return to_i64(std::string_view(text), fallback);
}
inline std::int64_t to_i64(const char* text, std::int64_t fallback = 0) {
  return to_i64(std::string_view(text), fallback);
}
// Whole rupiah: rounds to the nearest integer.
std::int64_t money(double value);
// Indonesian grouping: 12500 -> "12.500".
std::string format_amount(std::int64_t value);

std::string trim(std::string_view text);
std::string lower(std::string_view text);
std::string upper(std::string_view text);
bool icontains(std::string_view haystack, std::string_view needle);

// Digits only, a leading "62" becomes "0".
std::string normalize_phone(std::string_view text);
// "08" followed by at least 8 more digits.
bool valid_phone(std::string_view text);

// A quantity as JSON: an integer when whole.
json quantity_json(double value);

// JSON value as text (strings unchanged, numbers printed, null -> "").
std::string as_text(const json& value);

}  // namespace ruvel
