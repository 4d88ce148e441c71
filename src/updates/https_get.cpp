#include "updates/https_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "lib/app_config.hpp"
#include "lib/build_settings.hpp"

namespace ruvel::updates {
namespace {

constexpr long kConnectTimeoutMs = 10'000;
constexpr long kMaxRedirects = 10;

struct Transfer {
  CURL* curl = nullptr;
  const HttpsGetHandlers* handlers = nullptr;
  bool started = false;
  bool rejected_status = false;
  bool aborted_by_handler = false;
};

void start_if_needed(Transfer& t) {
  if (t.started) return;
  t.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.handlers->on_start) {
    t.handlers->on_start(length >= 0
                             ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                             : std::nullopt);
  }
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    t.rejected_status = true;
    return 0;
  }
  start_if_needed(t);
  std::size_t n = size * count;
  if (t.handlers->on_data &&
      !t.handlers->on_data({reinterpret_cast<const std::uint8_t*>(data), n})) {
    t.aborted_by_handler = true;
    return 0;
  }
  return n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpsGetResult https_get(const std::string& url, const HttpsGetOptions& options,
                         const HttpsGetHandlers& handlers) {
  HttpsGetResult result;
  if (url.rfind("https://", 0) != 0) {
    result.error = "bukan alamat https: " + url;
    return result;
  }
  global_init();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "klien HTTP tidak dapat dimulai";
    return result;
  }
  Transfer t{curl.get(), &handlers};
  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::string agent =
      std::string(config::kExecutableName) + "/" + std::string(config::app_version());
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  if (options.total_timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  }
  if (options.stall_timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  }
  if (options.accept_compressed) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // runs on worker threads
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  if (t.aborted_by_handler) {
    result.error = "aborted";
    return result;
  }
  if (t.rejected_status || (rc == CURLE_OK && (result.status < 200 || result.status > 299))) {
    result.error = "HTTP " + std::to_string(result.status);
    return result;
  }
  if (rc != CURLE_OK) {
    result.error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
    return result;
  }
  start_if_needed(t);
  return result;
}

}  // namespace ruvel::updates
