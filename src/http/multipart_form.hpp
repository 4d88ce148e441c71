#pragma once
#include "http/curl_exchange.hpp"
#include "lib/records.hpp"

#include <optional>
#include <string>

namespace ruvel::http {

// Text fields first, then the files in their order. Answers the failure text, in which case
// the form is dropped and nothing is sent.
std::optional<std::string> attach_multipart_form(CurlExchange& exchange,
                                                 const MultipartRequest& request);

}  // namespace ruvel::http
