/*
 * Fetches one https address and hands the body to the caller chunk by chunk instead of storing it.
 * Setup failures return before anything is sent; after that, the head check and body sink run
 * during the transfer and share the result and the started flag with this function by reference.
 */
#include "updates/https_get.hpp"

#include "http/curl_exchange.hpp"
#include "lib/app_config.hpp"
#include "lib/build_settings.hpp"

#include <memory>

namespace ruvel::updates {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kAborted = "aborted";

}  // namespace

HttpsGetResult https_get(const std::string& url, const HttpsGetOptions& options,
                         const HttpsGetHandlers& handlers) {
  HttpsGetResult result;
  if (url.rfind("https://", 0) != 0) {
    result.error = "bukan alamat https: " + url;
    return result;
  }
  std::string error;
  // The shared transport: TLS against the system store, https on every hop, at most 10
  // redirects, no reuse.
  auto exchange = http::CurlExchange::open({.connect_timeout = 10s,
                                            .total_timeout = options.total_timeout,
                                            .stall_timeout = options.stall_timeout},
                                           error);
  if (!exchange) {
    result.error = "klien HTTP tidak dapat dimulai: " + error;
    return result;
  }
  CURL* handle = exchange->handle();
  const std::string agent =
      std::string(config::kExecutableName) + "/" + std::string(config::app_version());
  if (!exchange->set_url(url) ||
      http::curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L) != CURLE_OK ||
      http::curl().easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str()) != CURLE_OK ||
      (options.accept_compressed &&
       http::curl().easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") != CURLE_OK)) {
    result.error = "alamat tidak dapat dipakai: " + url;
    return result;
  }
  // Shared by the body sink and the end of the function, so on_start runs at most once and before
  // the first on_data.
  bool started = false;
  const auto start_once = [&] {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    // libcurl reports -1 for an unknown length, which becomes nullopt; an announced 0 stays 0.
    http::curl().easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (handlers.on_start) {
      handlers.on_start(length >= 0
                            ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                            : std::nullopt);
    }
  };
  // Returning a text refuses the answer: 299 passes, 304 gives "HTTP 304".
  exchange->set_head_check([&](const http::AnswerHead& head) -> std::optional<std::string> {
    result.status = head.status;
    if (head.status < 200 || head.status > 299) return "HTTP " + std::to_string(head.status);
    return std::nullopt;
  });
  exchange->set_body_sink([&](std::string_view bytes) -> std::optional<std::string> {
    start_once();
    // Without an on_data handler the bytes are dropped and the transfer goes on.
    if (handlers.on_data &&
        !handlers.on_data({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
      return std::string(kAborted);
    }
    return std::nullopt;
  });
  const http::ExchangeOutcome outcome = exchange->perform();
  result.status = outcome.head.status;
  // on_start may already have run here if the transfer broke off after its first bytes.
  if (outcome.kind != http::ExchangeOutcome::Kind::kAnswered) {
    result.error = outcome.error;
    return result;
  }
  // An empty body never reaches the sink, so on_start is called here instead.
  start_once();
  return result;
}

}  // namespace ruvel::updates
