/*
 * Builds encoded pictures in memory so the tests need no image files. image_bytes paints grey
 * pixels on a white RGB canvas and encodes it in the named format; png_bytes fixes that format to
 * PNG, first_row supplies pixels to paint, and base64 turns the result into the text the command
 * takes.
 */
#pragma once
// Small receipt pictures made on the spot: white paper with chosen pixels painted.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ruvel::receipt_raster::testing {

// Nothing checks x and y against the picture, so they must lie inside it.
struct Paint {
  int x;
  int y;
  std::uint8_t grey;
};

inline std::string image_bytes(const char* format, int width, int height,
                               const std::vector<Paint>& paint) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0xFFFFFFFF);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (const auto& p : paint) {
    // Rows may be padded, so the step down is the rowstride, not width times channels.
    guchar* at = pixels + static_cast<std::ptrdiff_t>(p.y) * stride +
                 static_cast<std::ptrdiff_t>(p.x) * channels;
    at[0] = at[1] = at[2] = p.grey;
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, format, nullptr, nullptr);
  // Takes the length along, since encoded pictures may contain zero bytes.
  std::string bytes(buffer, length);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

inline std::string png_bytes(int width, int height, const std::vector<Paint>& paint) {
  return image_bytes("png", width, height, paint);
}

inline std::string base64(const std::string& bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

// `count` pixels of `grey` along the first row, left to right.
inline std::vector<Paint> first_row(int count, std::uint8_t grey = 0) {
  std::vector<Paint> paint;
  paint.reserve(static_cast<std::size_t>(count));
  for (int x = 0; x < count; ++x) paint.push_back({x, 0, grey});
  return paint;
}

}  // namespace ruvel::receipt_raster::testing
