/*
 * Turns times, numbers, bytes and phone numbers into the text forms used elsewhere, and back.
 * Functions that start from the clock pass a Unix time through local() and format_tm(), so their
 * results follow the process's time zone. Numeric parsing meets in num(): both to_i64() overloads
 * call it and round its result, so they share one set of fallback rules. uuid4() builds on
 * random_hex(), valid_phone() on normalize_phone() and icontains() on lower(). Unreadable numbers
 * give the caller's fallback, while a failing random source throws.
 */
#include "util.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace ruvel {

namespace {
// strftime returns 0 when the result does not fit the 64-byte buffer, so an overlong format gives
// an empty string.
std::string format_tm(const std::tm& tm, const char* fmt) {
  std::array<char, 64> buf{};
  size_t n = std::strftime(buf.data(), buf.size(), fmt, &tm);
  return {buf.data(), n};
}
// localtime_r fills a caller-owned struct, so concurrent requests do not overwrite a shared buffer
// as they would with localtime.
std::tm local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string now_text(std::int64_t offset_seconds) {
  return format_tm(local(static_cast<std::time_t>(unix_now() + offset_seconds)),
                   "%Y-%m-%d %H:%M:%S");
}

std::string today(int offset_days) {
  return format_tm(local(static_cast<std::time_t>(unix_now() + offset_days * 86400LL)), "%Y-%m-%d");
}

std::string today_compact() { return format_tm(local(std::time(nullptr)), "%Y%m%d"); }

// Tests the shape only: digits everywhere except dashes at positions 4 and 7. Text after the tenth
// character is dropped, so " 2024-05-01 08:30" gives "2024-05-01".
std::string date_part(std::string_view text) {
  std::string t = trim(text);
  if (t.size() < 10) return {};
  for (size_t i = 0; i < 10; ++i) {
    bool dash = (i == 4 || i == 7);
    if (dash ? t[i] != '-' : !std::isdigit(static_cast<unsigned char>(t[i]))) return {};
  }
  return t.substr(0, 10);
}

// Lets mktime carry an out-of-range day into the next month or year: "2024-01-31" plus 1 becomes
// January 32, which is normalized to "2024-02-01". Input shorter than 10 characters comes back
// unchanged.
std::string add_days(const std::string& date, int days) {
  std::tm tm{};
  if (date.size() < 10) return date;
  tm.tm_year = static_cast<int>(to_i64(date.substr(0, 4))) - 1900;
  tm.tm_mon = static_cast<int>(to_i64(date.substr(5, 2))) - 1;
  tm.tm_mday = static_cast<int>(to_i64(date.substr(8, 2))) + days;
  // Noon keeps a one-hour daylight-saving adjustment by mktime from moving the result to a
  // neighbouring date.
  tm.tm_hour = 12;
  std::mktime(&tm);
  return format_tm(tm, "%Y-%m-%d");
}

std::string random_hex(size_t bytes) {
  std::string raw(bytes, '\0');
  // Failure must throw, because raw still holds zero bytes that would otherwise be returned as an
  // id.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("RAND_bytes failed");
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

// Index 12 holds the version digit and index 16 the variant, which must be one of 8, 9, a or b.
// The random digit's low two bits choose it: 'e' is 14, 14 & 3 is 2, giving 'a'.
std::string uuid4() {
  std::string h = random_hex(16);
  h[12] = '4';
  static const char* variant = "89ab";
  h[16] = variant[std::stoi(h.substr(16, 1), nullptr, 16) & 3];
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20);
}

std::string sha256_hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> md{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md.data());
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : md) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

// The result is raw bytes that may include zeros, so the string is built from the length HMAC
// reports and not from a terminator.
std::string hmac_sha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), md.data(), &len);
  return {reinterpret_cast<const char*>(md.data()), len};
}

// Writes no '=' padding. A single leftover byte gives two characters and two leftover bytes give
// three: "M" becomes "TQ" and "Ma" becomes "TWE".
std::string base64url(std::string_view data) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  while (i + 2 < data.size()) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8) |
                 static_cast<unsigned char>(data[i + 2]);
    out += tbl[(v >> 18) & 63];
    out += tbl[(v >> 12) & 63];
    out += tbl[(v >> 6) & 63];
    out += tbl[v & 63];
    i += 3;
  }
  if (i + 1 == data.size()) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    out += tbl[(v >> 18) & 63];
    out += tbl[(v >> 12) & 63];
  } else if (i + 2 == data.size()) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8);
    out += tbl[(v >> 18) & 63];
    out += tbl[(v >> 12) & 63];
    out += tbl[(v >> 6) & 63];
  }
  return out;
}

// Accepts the URL-safe and the standard alphabet and stops at the first '='. One foreign character
// makes the whole result empty. Bits left over at the end are dropped: "TQ" carries 12 bits, of
// which 8 form "M".
std::string base64url_decode(std::string_view text) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = val(c);
    if (v < 0) return {};
    buf = (buf << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xff));
    }
  }
  return out;
}

std::string url_decode(std::string_view text, bool plus_as_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_as_space) {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size()) {
      int v = 0;
      // The escape counts only when both characters were consumed as hex; otherwise the '%' is
      // copied as it stands and the scan goes on right after it.
      auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
      if (r.ec == std::errc() && r.ptr == text.data() + i + 3) {
        out.push_back(static_cast<char>(v));
        i += 2;
      } else {
        out.push_back(c);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The whole trimmed text must be a number, so "12abc" gives the fallback. The finite check is
// needed because from_chars also reads "inf" and "nan".
double num(std::string_view text, double fallback) {
  std::string t = trim(text);
  if (t.empty()) return fallback;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return fallback;
  return v;
}

double num(const json& value, double fallback) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return num(value.get_ref<const std::string&>(), fallback);
  return fallback;
}

std::int64_t to_i64(const json& value, std::int64_t fallback) {
  double d = num(value, static_cast<double>(fallback));
  return static_cast<std::int64_t>(std::llround(d));
}

std::int64_t to_i64(std::string_view text, std::int64_t fallback) {
  double d = num(text, static_cast<double>(fallback));
  return static_cast<std::int64_t>(std::llround(d));
}

// llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int64_t money(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Builds the text backwards so that groups of three count from the last digit: -12500 is collected
// as "005.21-" and then reversed to "-12.500".
std::string format_amount(std::int64_t value) {
  bool neg = value < 0;
  std::string digits = std::to_string(neg ? -value : value);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (count && count % 3 == 0) out.push_back('.');
    out.push_back(*it);
    ++count;
  }
  if (neg) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

std::string trim(std::string_view text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// The cast to unsigned char is required, since tolower is undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// An empty needle matches every haystack, because find returns position 0 for it.
bool icontains(std::string_view haystack, std::string_view needle) {
  return lower(haystack).find(lower(needle)) != std::string::npos;
}

// "+62 812-3456-7890" loses its punctuation, then its "62" prefix, and becomes "081234567890".
std::string normalize_phone(std::string_view text) {
  std::string d;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) d.push_back(c);
  }
  if (d.rfind("62", 0) == 0) d = "0" + d.substr(2);
  return d;
}

bool valid_phone(std::string_view text) {
  std::string d = normalize_phone(text);
  return d.size() >= 10 && d.rfind("08", 0) == 0;
}

json quantity_json(double value) {
  // 9e15 lies just below 2^53, the range in which a double holds whole numbers exactly, so the
  // conversion loses nothing. NaN and infinity fail the test.
  if (std::floor(value) == value && std::fabs(value) < 9e15)
    return static_cast<std::int64_t>(value);
  return value;
}

// A whole floating-point number prints without a fraction, 2.0 as "2". Booleans become "1" or "0",
// and arrays and objects become their JSON text.
std::string as_text(const json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number()) {
    double d = value.get<double>();
    if (std::floor(d) == d && std::fabs(d) < 9e15)
      return std::to_string(static_cast<std::int64_t>(d));
    return value.dump();
  }
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return value.dump();
}

}  // namespace ruvel
