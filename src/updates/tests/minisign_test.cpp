/*
 * Covers the reading of public keys and the two-step check of a release signature. Most cases sign
 * with keys made in the test, and a last test uses the minisign tool to show that real signatures
 * are accepted. Both go through a helper that checks the key, trusted comment and version first
 * and the file's bytes second, and returns the first error or an empty text.
 */
#include "updates/minisign.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.hpp"

namespace ruvel::updates {
namespace {

using testing::as_bytes;
using testing::base64;
using testing::TestKey;
using testing::trusted_comment_for;

// Replaces the trusted comment line, keeping the old global signature.
std::string with_trusted_comment(const std::string& minisig, const std::string& comment) {
  // The 18 is the length of the searched text. Its leading newline matters, because the first
  // line, "untrusted comment: ", contains the same words.
  auto start = minisig.find("\ntrusted comment: ") + 18;
  auto end = minisig.find('\n', start);
  // The rest starts at the old line's newline, so the global signature after it stays as it was
  // and no longer fits the comment.
  return minisig.substr(0, start) + comment + minisig.substr(end);
}

// Runs both halves of the release check; "" when everything holds.
std::string verify(const std::string& pub, const std::string& sig, const std::string& version,
                   const std::string& file) {
  std::string error;
  // This half does not see the file: it settles whose signature it is, whether the trusted comment
  // is genuine and which version was signed.
  auto release = check_release_signature(pub, sig, version, error);
  if (!release) return error;
  // Uses the key and signature the first half returned, so both halves judge the same signature.
  return verify_message(release->key, release->signature, as_bytes(file));
}

TEST(Minisign, ReleaseSignatureTable) {
  const TestKey key = TestKey::generate();
  const TestKey other = TestKey::generate();
  const std::string file = testing::fake_appimage("0.1.22");
  const std::string tc = trusted_comment_for("0.1.22");
  const std::string pub = key.public_key_setting();
  const std::string good = key.sign(file, tc);

  struct Case {
    const char* name;
    std::string signature;  // as the manifest carries it (base64 of the file)
    std::string version;
    std::string file;
    std::string error;  // "" = accepted; else the start of the expected text
  };
  // Each bad case is built to get past the checks before the one it tests. A foreign key that
  // claims our key id passes the id comparison and fails on the trusted comment. The edited
  // comment says 0.1.23 for a 0.1.23 release, so the versions agree and only the global signature
  // gives it away. Two version fields get the same answer as none, as neither names one version.
  const Case cases[] = {
      {"good prehashed", base64(good), "0.1.22", file, ""},
      {"good legacy", base64(key.sign(file, tc, false)), "0.1.22", file, ""},
      {"signature file text instead of base64", good, "0.1.22", file, ""},
      {"other key", base64(other.sign(file, tc)), "0.1.22", file,
       "pembaruan ditandatangani dengan kunci lain"},
      {"other key claiming our key id", base64(other.sign(file, tc, true, key.id)), "0.1.22", file,
       "komentar tepercaya pada tanda tangan pembaruan tidak sah"},
      {"tampered file", base64(good), "0.1.22", file + "x",
       "tanda tangan berkas pembaruan tidak sah"},
      {"tampered file, legacy", base64(key.sign(file, tc, false)), "0.1.22", "y" + file.substr(1),
       "tanda tangan berkas pembaruan tidak sah"},
      {"tampered trusted comment",
       base64(with_trusted_comment(good, trusted_comment_for("0.1.23"))), "0.1.23", file,
       "komentar tepercaya pada tanda tangan pembaruan tidak sah"},
      {"signed version differs from the release", base64(good), "0.1.23", file,
       "tanda tangan pembaruan untuk versi 0.1.22, tetapi rilisnya versi 0.1.23"},
      {"no signed version", base64(key.sign(file, "timestamp:1\tfile:a.AppImage")), "0.1.22", file,
       "tanda tangan pembaruan tidak menyebut versi yang ditandatangani"},
      {"two signed versions", base64(key.sign(file, tc + "\tversion:0.1.23")), "0.1.22", file,
       "tanda tangan pembaruan tidak menyebut versi yang ditandatangani"},
      {"missing signature", "", "0.1.22", file, "pembaruan tidak memiliki tanda tangan"},
      {"not base64", "%%%", "0.1.22", file, "tanda tangan pembaruan bukan base64 yang valid"},
      {"not a signature file", base64("hello\nworld\n"), "0.1.22", file,
       "tanda tangan pembaruan bukan berkas tanda tangan minisign"},
  };
  for (const auto& c : cases) {
    std::string got = verify(pub, c.signature, c.version, c.file);
    // Success needs a branch of its own: each text starts with "", so starts_with would accept any
    // error here.
    if (c.error.empty()) {
      EXPECT_EQ(got, "") << c.name;
    } else {
      EXPECT_TRUE(got.starts_with(c.error)) << c.name << ": " << got;
    }
  }
}

TEST(Minisign, PublicKeyForms) {
  const TestKey key = TestKey::generate();
  std::string error;
  const std::string setting = key.public_key_setting();
  EXPECT_EQ(setting.size(), 152U);  // the length the build setting is documented to have

  auto from_setting = parse_public_key(setting, error);
  // Must hold before the fields are read, here and for the key line below.
  ASSERT_TRUE(from_setting) << error;
  EXPECT_EQ(from_setting->key_id, key.id);
  EXPECT_EQ(from_setting->key, key.pk);

  // The key line alone works too.
  std::string file_text = testing::unbase64(setting);
  // The setting is the base64 of a two-line key file, so what follows the first newline is the key
  // line.
  auto line = file_text.substr(file_text.find('\n') + 1);
  auto from_line = parse_public_key(line, error);
  ASSERT_TRUE(from_line) << error;
  EXPECT_EQ(from_line->key, key.pk);

  EXPECT_FALSE(parse_public_key("", error));
  // Valid base64 with the right two-line shape, but a key line far too short to hold a key.
  EXPECT_FALSE(parse_public_key(testing::base64("untrusted comment: x\nAAAA\n"), error));
}

// Files signed by the minisign tool itself, in both of its formats, with our trusted comment.
TEST(Minisign, AcceptsSignaturesMadeByTheMinisignTool) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart.
  const fs::path dir = fs::temp_directory_path() / ("ruvel-minisign-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  const std::string file = testing::fake_appimage("0.1.22", 70'000);
  testing::write_file(d + "/f", file, 0644);
  const std::string tc = "timestamp:1\tfile:f\tversion:0.1.22";
  const std::string sign =
      "minisign -S -s '" + d + "/k' -m '" + d + "/f' -t \"$(printf '" + tc + "')\" >/dev/null";
  // With -W the key has no password, so the signing commands below do not wait for input.
  ASSERT_EQ(
      std::system(("minisign -G -W -f -p '" + d + "/k.pub' -s '" + d + "/k' >/dev/null").c_str()),
      0);
  // The whole key file encoded as base64, the same form as the build setting.
  const std::string pub = base64(testing::read_file(d + "/k.pub"));
  // The option is appended after the output redirection, where the shell still passes it to
  // minisign. Each pass signs the same file again, and the signature is read afresh before it is
  // checked.
  for (const char* legacy : {"", " -l"}) {
    ASSERT_EQ(std::system((sign + legacy).c_str()), 0);
    const std::string sig = testing::read_file(d + "/f.minisig");
    EXPECT_EQ(verify(pub, base64(sig), "0.1.22", file), "") << "legacy:" << legacy;
    // One extra byte must be refused in both formats, which shows that the acceptance above
    // depends on the content.
    EXPECT_NE(verify(pub, base64(sig), "0.1.22", file + "x"), "") << "legacy:" << legacy;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ruvel::updates
