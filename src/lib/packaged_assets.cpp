/*
 * Turns a request path into a finished answer: the path is matched to a table entry, the entry's
 * Brotli bytes are unpacked in memory, and the text is wrapped with its status and headers.
 * Nothing is cached, so each request unpacks its entry again. A missing entry and a failed
 * decompression both end in the same 404.
 */
#include "lib/packaged_assets.hpp"

#include <brotli/decode.h>

namespace ruvel {
namespace {

const PackagedAsset* exact(std::span<const PackagedAsset> assets, std::string_view path) {
  for (const auto& asset : assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace

const PackagedAsset* find_asset(std::span<const PackagedAsset> assets, std::string_view path) {
  if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) {
    path = path.substr(0, cut);
  }
  // The cut comes first, so "/?x=1" is already "/" here and still reaches the index.
  if (path.empty() || path == "/") path = "/index.html";
  if (const auto* found = exact(assets, path)) return found;
  if (const auto* twin = exact(assets, std::string(path) + ".html")) return twin;
  // Null comes back only when the table has no index page either.
  return exact(assets, "/index.html");
}

std::optional<std::string> decompress_asset(const PackagedAsset& asset) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  std::size_t available_in = asset.brotli.size();
  const std::uint8_t* next_in = asset.brotli.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The starting value only lets the loop begin. With no output room offered, the decoder keeps
  // its output in its own buffer; truncated input ends the loop as NEEDS_MORE_INPUT and fails
  // below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = 0;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, nullptr,
                                           nullptr);
    std::size_t size = 0;
    const std::uint8_t* chunk = BrotliDecoderTakeOutput(state, &size);
    // The chunk belongs to the decoder and is valid only until its next call, so it is copied at
    // once.
    out.append(reinterpret_cast<const char*>(chunk), size);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace ruvel

#include "lib/content_policy.hpp"

namespace ruvel {

AssetResponse serve_asset(std::span<const PackagedAsset> assets, std::string_view path) {
  AssetResponse response;
  const PackagedAsset* asset = find_asset(assets, path);
  std::optional<std::string> body = asset != nullptr ? decompress_asset(*asset) : std::nullopt;
  if (!body) {
    response.status = 404;
    response.mime_type = "text/plain";
    response.body = "not found";
  } else {
    response.mime_type = std::string(asset->mime_type);
    response.body = std::move(*body);
  }
  // Set as a header too: a type given only out of band is invisible to page scripts.
  response.headers.emplace_back("Content-Type", response.mime_type);
  response.headers.emplace_back("Content-Security-Policy", std::string(kContentSecurityPolicy));
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Cache-Control", "no-cache");
  return response;
}

}  // namespace ruvel
