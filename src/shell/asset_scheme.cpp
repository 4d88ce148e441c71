/*
 * Answers WebKit's requests on the asset scheme from the packaged assets. register_asset_scheme
 * ties on_asset_request to a context; that handler lets answer_asset build the response and ends
 * the request with an error if it could not.
 */
#include "shell/asset_scheme.hpp"

#include "lib/app_config.hpp"
#include "lib/never_throwing.hpp"
#include "lib/packaged_assets.hpp"
#include "shell/start_trace.hpp"

#include <string>

namespace ruvel::shell {
namespace {

void answer_asset(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  trace_start_step("asset asked", path != nullptr ? path : "/");
  AssetResponse answer = serve_asset(packaged_assets(), path != nullptr ? path : "/");

  // The body moves to the heap and GBytes deletes it through the free function once the last
  // reference is gone, so the bytes are not copied again for the stream.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owner) { delete static_cast<std::string*>(owner); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream holds its own reference, so dropping ours here leaves the body alive until WebKit
  // has read it.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  trace_start_step("asset answered");
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer /*data*/) {
  // Stays false when answer_asset throws; the request is then finished with an error, as otherwise
  // the page would be left waiting for it.
  bool answered = false;
  guarded_callback("packaged asset", [&] {
    answer_asset(request);
    answered = true;
  });
  if (!answered) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "asset unavailable");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  const std::string scheme(config::kAssetScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_asset_request, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme counts as a secure context, which web APIs such as camera access require.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace ruvel::shell
