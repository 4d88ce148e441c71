// Release-signature checking of an update file, beside the hashing floor it cannot beat:
// the prehashed ("ED") check is one BLAKE2b-512 pass, the legacy ("Ed") one a SHA-512 pass.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "updates/minisign.hpp"

namespace {

using ruvel::updates::MinisignPublicKey;
using ruvel::updates::MinisignSignature;

// One random file and one key pair's public half, with the same file signed in both ways.
struct Fixture {
  std::vector<std::uint8_t> file;
  MinisignPublicKey key;
  MinisignSignature prehashed;
  MinisignSignature legacy;
};

// Keeps a single fixture and rebuilds it in place when the size changes, so a reference from an
// earlier call then shows the new contents. All four benchmarks ask for the same size, so the file
// is made and signed once, before the timed loops.
const Fixture& fixture(std::size_t size) {
  static std::size_t made_for = 0;
  static Fixture f;
  if (made_for == size) return f;
  made_for = size;
  // sodium_init returns 1 when the library is already initialised; only a negative value is a
  // failure.
  if (sodium_init() < 0) std::abort();
  f.file.assign(size, 0);
  randombytes_buf(f.file.data(), f.file.size());
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_keypair(f.key.key.data(), sk.data());
  std::array<std::uint8_t, 64> digest{};
  // With a 64-byte output and no key this is BLAKE2b-512. The prehashed signature covers this
  // digest, whereas the legacy one below covers the file itself.
  crypto_generichash(digest.data(), digest.size(), f.file.data(), f.file.size(), nullptr, 0);
  f.prehashed.prehashed = true;
  crypto_sign_detached(f.prehashed.signature.data(), nullptr, digest.data(), digest.size(),
                       sk.data());
  f.legacy.prehashed = false;
  crypto_sign_detached(f.legacy.signature.data(), nullptr, f.file.data(), f.file.size(), sk.data());
  return f;
}

void BM_VerifyPrehashed(benchmark::State& state) {
  const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto error = ruvel::updates::verify_message(f.key, f.prehashed, f.file);
    // An empty string means the signature was accepted. Any other result marks the benchmark as
    // failed, so a rejected signature is not reported as a timing.
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  // Turns the time into bytes per second, which makes each check directly comparable with its
  // floor.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_FloorBlake2b512(benchmark::State& state) {
  const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, 64> digest{};
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    crypto_generichash(digest.data(), digest.size(), f.file.data(), f.file.size(), nullptr, 0);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_VerifyLegacy(benchmark::State& state) {
  const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto error = ruvel::updates::verify_message(f.key, f.legacy, f.file);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_FloorSha512(benchmark::State& state) {
  const auto& f = fixture(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, crypto_hash_sha512_BYTES> digest{};
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Ed25519 verification hashes 64 more bytes, half of the signature and the public key, in
    // front of the message; beside a file of this size that is negligible.
    crypto_hash_sha512(digest.data(), f.file.data(), f.file.size());
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// 120 MiB, or 125829120 bytes.
constexpr std::int64_t kAppImageSize = std::int64_t{120} << 20;  // a typical release

BENCHMARK(BM_VerifyPrehashed)->Arg(kAppImageSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorBlake2b512)->Arg(kAppImageSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyLegacy)->Arg(kAppImageSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSha512)->Arg(kAppImageSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
