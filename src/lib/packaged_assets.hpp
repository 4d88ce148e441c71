#pragma once
// The client's files, Brotli-compressed into the executable at build time.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvel {

struct PackagedAsset {
  std::string_view path;  // "/index.html"
  std::string_view mime_type;
  std::span<const unsigned char> brotli;
};

// Generated at build time.
std::span<const PackagedAsset> packaged_assets();

// Resolves a request path the way the page expects: the file itself, else
// the same path + ".html", else "/index.html". Queries and fragments are ignored.
const PackagedAsset* find_asset(std::span<const PackagedAsset> assets, std::string_view path);

std::optional<std::string> decompress_asset(const PackagedAsset& asset);

}  // namespace ruvel

namespace ruvel {

struct AssetResponse {
  int status = 200;
  std::string mime_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type and the policy included
};

// The whole answer to one page request.
AssetResponse serve_asset(std::span<const PackagedAsset> assets, std::string_view path);

}  // namespace ruvel
