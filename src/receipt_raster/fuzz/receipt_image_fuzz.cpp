// libFuzzer target for the receipt picture path: base64 text or image bytes in, job or error out.
// The first input byte picks the form: even = the rest is an image file (sent as base64),
// odd = the rest is the base64 text as the client would send it.
#include "receipt_raster/raster_receipt.hpp"

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text;
  if ((data[0] & 1) == 0) {
    gchar* encoded = g_base64_encode(data + 1, size - 1);
    text = encoded;
    g_free(encoded);
  } else {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }

  const auto result = ruvel::receipt_raster::make_raster_receipt(text);
  if (const auto* job = std::get_if<std::vector<std::uint8_t>>(&result)) {
    // A job must always have the layout the printer expects.
    if (job->size() < 16) std::abort();
    const std::size_t row_bytes = (*job)[6];
    const std::size_t height = (*job)[8] + (*job)[9] * 256U;
    if (row_bytes < 1 || row_bytes > 128 || height < 1 || height > 30000) std::abort();
    if (job->size() != row_bytes * height + 16) std::abort();
  }
  return 0;
}
