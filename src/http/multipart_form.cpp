/*
 * Builds a multipart body, text fields first and then files, and attaches it to an exchange. An
 * empty optional means success; otherwise the text tells why the form was not attached. The local
 * owner frees a half-built form on early returns, and ownership passes to the exchange only at the
 * end.
 */
#include "http/multipart_form.hpp"

#include "http/base64.hpp"
#include "http/http_syntax.hpp"

namespace ruvel::http {

std::optional<std::string> attach_multipart_form(CurlExchange& exchange,
                                                 const MultipartRequest& request) {
  MimeForm form(curl().mime_init(exchange.handle()));
  if (!form) {
    return "failed to create the multipart form";
  }
  const auto failed = [](CURLcode code) -> std::optional<std::string> {
    if (code == CURLE_OK) {
      return std::nullopt;
    }
    return std::string(curl().easy_strerror(code));
  };
  for (const auto& [name, value] : request.fields) {
    curl_mimepart* part = curl().mime_addpart(form.get());
    if (part == nullptr) {
      return "out of memory";
    }
    if (auto error = failed(curl().mime_name(part, name.c_str()))) {
      return error;
    }
    // The size is passed along so that zero bytes in a value survive.
    if (auto error = failed(curl().mime_data(part, value.data(), value.size()))) {
      return error;
    }
  }
  for (const auto& file : request.files) {
    const std::optional<std::string> decoded = base64_decode_strict(file.dataBase64);
    if (!decoded) {
      return "Bukti pembayaran " + file.name + " tidak valid";
    }
    // The type text goes into the part's own header, so its syntax is checked first.
    if (!is_media_type(file.mime)) {
      return "invalid media type";
    }
    curl_mimepart* part = curl().mime_addpart(form.get());
    if (part == nullptr) {
      return "out of memory";
    }
    if (auto error = failed(curl().mime_name(part, file.field.c_str()))) {
      return error;
    }
    const std::string& bytes = *decoded;
    // mime_data copies the bytes, so the decoded file may go out of scope after this pass.
    if (auto error = failed(curl().mime_data(part, bytes.data(), bytes.size()))) {
      return error;
    }
    if (auto error = failed(curl().mime_filename(part, file.name.c_str()))) {
      return error;
    }
    if (auto error = failed(curl().mime_type(part, file.mime.c_str()))) {
      return error;
    }
  }
  if (auto error = failed(curl().easy_setopt(exchange.handle(), CURLOPT_MIMEPOST, form.get()))) {
    return error;
  }
  // The handle refers to the form without owning it, so the exchange must keep it alive through
  // perform().
  exchange.keep_form(std::move(form));
  return std::nullopt;
}

}  // namespace ruvel::http
