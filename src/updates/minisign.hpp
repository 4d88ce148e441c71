#pragma once
// Minisign public keys and signatures, checked with libsodium.
//
// Releases put the version they were signed for into the trusted comment,
// as one whitespace-separated "version:<semver>" field, e.g.
//   timestamp:1765000000	file:ruvel-pos-desktop-0.1.22-x86_64.AppImage	version:0.1.22
// The trusted comment is covered by the global signature, so it cannot be swapped.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ruvel::updates {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": signs the BLAKE2b-512 of the file; "Ed": the file itself
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the base64 of the two-line public-key file, the file's text, or its key line alone.
std::optional<MinisignPublicKey> parse_public_key(std::string_view text, std::string& error);

// Accepts the base64 of the signature file (as release manifests carry it) or its text.
std::optional<MinisignSignature> parse_signature(std::string_view text, std::string& error);

// Key id and global signature; afterwards the trusted comment can be believed.
// Answers "" when both hold, else the reason.
std::string verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& sig);

// The file's own signature. Answers "" when it holds, else the reason.
std::string verify_message(const MinisignPublicKey& key, const MinisignSignature& sig,
                           std::span<const std::uint8_t> message);

// The "version:" field of a trusted comment; none when absent, empty or given twice.
std::optional<std::string> signed_version(std::string_view trusted_comment);

struct ReleaseSignature {
  MinisignPublicKey key;
  MinisignSignature signature;
};

// Everything that can be checked before the file is there: both texts parse, the key ids
// match, the trusted comment verifies and names `version`. The file's check follows with
// verify_message. None, with `error` set, when any of it fails.
std::optional<ReleaseSignature> check_release_signature(std::string_view public_key,
                                                        std::string_view signature,
                                                        std::string_view version,
                                                        std::string& error);

// Upper-case hex of a key id as minisign prints it (little-endian number).
std::string key_id_hex(const KeyId& id);

}  // namespace ruvel::updates
