/*
 * Parses minisign keys and signatures and verifies them with libsodium. Text is first brought to
 * its plain file form, split into lines and decoded into fixed-size arrays, so the verifying
 * functions work on complete values. Verification has two halves: the global signature vouches for
 * the trusted comment, and the other signature vouches for the file. check_release_signature does
 * the first half and compares the version; the caller must still pass the file to verify_message.
 */
#include "updates/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ruvel::updates {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init answers 0 the first time and 1 when already set up, so both count as ready. The
// static keeps the outcome, a failure included, for later calls.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  text = trim(text);
  // Four characters carry three bytes; the extra 3 covers an incomplete last group. A 56-character
  // key line gets 45 bytes of room and shrinks to 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // The decoder can stop early at a foreign character and still succeed, so end must also be
  // compared with the end of the text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

// The views point into text, which must outlive them. Blank lines inside are kept because callers
// address lines by position; only trailing ones are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// The text itself when it already is a minisign file, else its base64 decoding.
std::optional<std::string> file_text(std::string_view text) {
  auto trimmed = trim(text);
  if (trimmed.starts_with(kUntrustedPrefix)) return std::string(trimmed);
  // Success here means only that the text was base64. Callers still check that the result has the
  // layout they expect.
  auto decoded = base64_decode(trimmed);
  if (!decoded) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

}  // namespace

std::string key_id_hex(const KeyId& id) {
  std::string hex;
  char buf[3];
  // Goes backwards because the id is stored lowest byte first: 01 02 03 04 05 06 07 08 prints as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    std::snprintf(buf, sizeof buf, "%02X", *it);
    hex += buf;
  }
  return hex;
}

std::optional<MinisignPublicKey> parse_public_key(std::string_view text, std::string& error) {
  std::string_view key_line = trim(text);
  // Declared out here because key_line may become a view into it that is used after the block
  // below.
  std::string file;
  // A bare key line is valid base64 too, but decodes to binary without the comment prefix, so it
  // skips this block and is decoded below.
  if (auto decoded = file_text(text); decoded && decoded->starts_with(kUntrustedPrefix)) {
    file = std::move(*decoded);
    auto lines = lines_of(file);
    if (lines.size() != 2) {
      error = "kunci publik pembaruan bukan berkas kunci publik minisign";
      return std::nullopt;
    }
    key_line = trim(lines[1]);
  }
  auto raw = base64_decode(key_line);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    error = "kunci publik pembaruan bukan kunci publik Ed25519 minisign";
    return std::nullopt;
  }
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

std::optional<MinisignSignature> parse_signature(std::string_view text, std::string& error) {
  if (trim(text).empty()) {
    error = "pembaruan tidak memiliki tanda tangan";
    return std::nullopt;
  }
  auto file = file_text(text);
  if (!file) {
    error = "tanda tangan pembaruan bukan base64 yang valid";
    return std::nullopt;
  }
  auto lines = lines_of(*file);
  // The order is fixed: comment, signature, trusted comment, global signature.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    error = "tanda tangan pembaruan bukan berkas tanda tangan minisign";
    return std::nullopt;
  }
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the global
  // signature is a bare 64.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) {
    error = "tanda tangan pembaruan bukan berkas tanda tangan minisign";
    return std::nullopt;
  }
  MinisignSignature out;
  // Only the case of the second letter differs, and it decides what verify_message feeds to the
  // check.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
    out.prehashed = false;
  } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
    out.prehashed = true;
  } else {
    error = "tanda tangan pembaruan memakai algoritme yang tidak dikenal";
    return std::nullopt;
  }
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Taken over without trimming, since the global signature covers these exact bytes and a dropped
  // space would make it fail.
  out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

std::string verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& sig) {
  if (!ensure_sodium()) return "pustaka tanda tangan tidak dapat dimulai";
  // Comparing ids first lets a wrong key be reported by name instead of as a bad signature.
  if (key.key_id != sig.key_id) {
    return "pembaruan ditandatangani dengan kunci lain (id kunci " + key_id_hex(sig.key_id) +
           ", seharusnya " + key_id_hex(key.key_id) + ")";
  }
  // The global signature covers the 64 signature bytes followed by the comment, which ties the
  // comment to this one signature.
  std::vector<std::uint8_t> covered(sig.signature.begin(), sig.signature.end());
  covered.insert(covered.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), covered.data(), covered.size(),
                                  key.key.data()) != 0) {
    return "komentar tepercaya pada tanda tangan pembaruan tidak sah";
  }
  return {};
}

std::string verify_message(const MinisignPublicKey& key, const MinisignSignature& sig,
                           std::span<const std::uint8_t> message) {
  if (!ensure_sodium()) return "pustaka tanda tangan tidak dapat dimulai";
  if (key.key_id != sig.key_id) {
    return "pembaruan ditandatangani dengan kunci lain (id kunci " + key_id_hex(sig.key_id) +
           ", seharusnya " + key_id_hex(key.key_id) + ")";
  }
  int rc = 0;
  if (sig.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    // The null key with length 0 selects plain, unkeyed hashing; the signature is then checked
    // over the 64-byte digest, not the message.
    crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(),
                                     key.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(),
                                     key.key.data());
  }
  return rc == 0 ? std::string() : std::string("tanda tangan berkas pembaruan tidak sah");
}

// Splits at spaces and tabs, so "timestamp:1 version:0.1.22" gives "0.1.22". Neighbouring
// separators yield empty tokens, which match nothing.
std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  std::size_t pos = 0;
  while (pos < trusted_comment.size()) {
    auto end = trusted_comment.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = trusted_comment.size();
    auto token = trusted_comment.substr(pos, end - pos);
    if (token.starts_with(kField)) {
      // A repeated field is refused even when both values agree, so there is no choice between two
      // versions.
      if (found || token.size() == kField.size()) return std::nullopt;
      found = std::string(token.substr(kField.size()));
    }
    // After the last token this is one past the size, which ends the loop.
    pos = end + 1;
  }
  return found;
}

std::optional<ReleaseSignature> check_release_signature(std::string_view public_key,
                                                        std::string_view signature,
                                                        std::string_view version,
                                                        std::string& error) {
  auto key = parse_public_key(public_key, error);
  if (!key) return std::nullopt;
  auto sig = parse_signature(signature, error);
  if (!sig) return std::nullopt;
  // Has to come before signed_version, because until it succeeds the comment is unproven text. On
  // success it also leaves error empty.
  error = verify_trusted_comment(*key, *sig);
  if (!error.empty()) return std::nullopt;
  auto named = signed_version(sig->trusted_comment);
  if (!named) {
    error = "tanda tangan pembaruan tidak menyebut versi yang ditandatangani";
    return std::nullopt;
  }
  // Compared as text, not by version rules: "0.1.22" and "v0.1.22" do not match.
  if (*named != version) {
    error = "tanda tangan pembaruan untuk versi " + *named + ", tetapi rilisnya versi " +
            std::string(version);
    return std::nullopt;
  }
  return ReleaseSignature{*key, *sig};
}

}  // namespace ruvel::updates
