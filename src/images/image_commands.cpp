/*
 * Checks the input of the two image commands, then passes each on to fetch_as_data_url with its
 * own fixed rules. The work runs inside never_throwing, and a refused input returns a failure
 * before a request is built. Only the protected variant sends headers.
 */
#include "images/image_commands.hpp"

#include "http/https_url.hpp"
#include "images/image_fetch.hpp"
#include "lib/never_throwing.hpp"
#include "text/utf8_text.hpp"

namespace ruvel::images {
namespace {

constexpr ImageFetchRules kThumbnailRules{
    .no_answer_lead_in = "Gagal mengambil gambar:",
    .status_lead_in = "Gambar HTTP",
    .default_media_type = "image/webp",
    .require_image_type = false,
    .not_image_text = "",
    .max_body_bytes = 2'097'152,
    .too_large_text = "Thumbnail terlalu besar.",
};

// The limit is 10 * 1024 * 1024 bytes and is also spelled out in too_large_text, so the two must
// change together.
constexpr ImageFetchRules kPaymentProofRules{
    .no_answer_lead_in = "Gagal mengambil bukti pembayaran:",
    .status_lead_in = "Bukti pembayaran HTTP",
    .default_media_type = "image/jpeg",
    .require_image_type = true,
    .not_image_text = "Berkas bukti bukan gambar.",
    .max_body_bytes = 10'485'760,
    .too_large_text = "Bukti pembayaran terlalu besar (maksimal 10 MB).",
};

}  // namespace

CommandResult fetch_image(const std::string& url) {
  return never_throwing([&] {
    if (!http::is_https_url(url)) {
      return CommandResult::failure("URL gambar tidak valid.");
    }
    return fetch_as_data_url(url, {}, kThumbnailRules);
  });
}

CommandResult fetch_protected_image(const std::string& url, const std::string& token) {
  return never_throwing([&] {
    if (!http::is_https_url(url)) {
      return CommandResult::failure("URL bukti pembayaran tidak valid.");
    }
    // The URL is checked first, so a bad URL with a blank token reports the URL.
    if (text::is_blank(token)) {
      return CommandResult::failure("Sesi login tidak tersedia.");
    }
    const std::string bearer = "Bearer " + token;
    return fetch_as_data_url(url, {{"Authorization", bearer}, {"X-Authorization", bearer}},
                             kPaymentProofRules);
  });
}

}  // namespace ruvel::images
