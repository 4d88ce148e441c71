/*
 * Decodes an image file held in memory into 8-bit grey pixels, or answers with an error text.
 * decode_grey_image feeds the file to a GdkPixbufLoader, whose signals note the announced size and
 * the lowest decoded row in a LoaderState. Once the loader is closed, the checks run from refused
 * size through decoder errors and pixel layout to completeness. Only a picture that passes them
 * all reaches to_grey.
 */
#include "receipt_raster/grey_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <memory>

namespace ruvel::receipt_raster {
namespace {

constexpr std::string_view kUnreadable = "Gagal membaca gambar struk: ";

// The callbacks receive a bare pointer to this, so it must stay alive through the loader's write
// and close calls, during which they run.
struct LoaderState {
  int announced_width = 0;
  int announced_height = 0;
  bool size_refused = false;
  int decoded_bottom = 0;  // lowest row edge the decoder has filled in
};

bool size_supported(int width, int height) {
  return width >= 1 && width <= kMaxWidth && height >= 1 && height <= kMaxHeight;
}

// Refuse oversized pictures before the decoder reserves memory for their pixels.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* state = static_cast<LoaderState*>(data);
  state->announced_width = width;
  state->announced_height = height;
  if (!size_supported(width, height)) {
    state->size_refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

void on_area_updated(GdkPixbufLoader* /*loader*/, int /*x*/, int y, int /*width*/, int height,
                     gpointer data) {
  auto* state = static_cast<LoaderState*>(data);
  // Updates may cover the picture in several passes, so the maximum is kept. y + height is one
  // past the last row and equals the picture height when everything was reached.
  state->decoded_bottom = std::max(state->decoded_bottom, y + height);
}

// A PNG cut short still yields a picture from the decoder, with rows never written.
bool png_without_end(std::span<const std::uint8_t> file) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  constexpr std::array<std::uint8_t, 8> kEndChunk{'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  if (file.size() < kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
    return false;
  }
  // Searches the whole file and not just its tail, so extra bytes after the end chunk do not make
  // a complete PNG look cut short.
  return std::search(file.begin(), file.end(), kEndChunk.begin(), kEndChunk.end()) == file.end();
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Adding half the divisor rounds to the nearest value: pure red gives (76245 + 500) / 1000 = 76.
// The weights add up to 1000, so white stays 255.
std::uint8_t luma(const guchar* pixel, bool has_alpha) {
  // ITU-R BT.601 weights in thousandths.
  const unsigned grey = (299U * pixel[0] + 587U * pixel[1] + 114U * pixel[2] + 500U) / 1000U;
  if (!has_alpha) return static_cast<std::uint8_t>(grey);
  const unsigned alpha = pixel[3];
  // Blends over white paper, so a fully transparent pixel becomes 255 whatever its colour. Black
  // at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
  return static_cast<std::uint8_t>((grey * alpha + 255U * (255U - alpha) + 127U) / 255U);
}

// Expects 8-bit samples and at least three channels, which the caller has checked.
GreyImage to_grey(GdkPixbuf* pixbuf) {
  GreyImage image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  // Rows may be padded, so each one starts at y * stride and not right after the last pixel of the
  // row above.
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  std::uint8_t* out = image.pixels.data();
  for (int y = 0; y < image.height; ++y) {
    const guchar* pixel = rows + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x, pixel += channels) *out++ = luma(pixel, has_alpha);
  }
  return image;
}

std::string unreadable(const char* decoder_text) { return std::string(kUnreadable) + decoder_text; }

}  // namespace

std::string unsupported_size_text(int width, int height) {
  return "Ukuran gambar struk tidak didukung: " + std::to_string(width) + "x" +
         std::to_string(height) + ".";
}

DecodedImage decode_grey_image(std::span<const std::uint8_t> file) {
  const std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  LoaderState state;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &state);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(on_area_updated), &state);

  // GLib wants this null when it is passed in, and a set error has to be freed, so the failure
  // paths below clear it.
  GError* error = nullptr;
  // An empty span may have a null data pointer, so the write is skipped and the outcome rests on
  // the close and the checks after it.
  const bool written = file.empty() || gdk_pixbuf_loader_write(loader.get(), file.data(),
                                                               file.size(), &error) != FALSE;
  // Closing is required even after a failed write; only the first error counts.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr) != FALSE;
  // Comes before the decoder's own error, so a refused picture is reported by its size whatever
  // the loader said afterwards.
  if (state.size_refused) {
    g_clear_error(&error);
    return unsupported_size_text(state.announced_width, state.announced_height);
  }
  if (!written || !closed) {
    // The message belongs to `error`, so it is copied before the error is freed.
    std::string text = unreadable(error != nullptr ? error->message : "unknown decoder error");
    g_clear_error(&error);
    return text;
  }
  // The loader keeps ownership of this pixbuf: it must not be unreferenced here, and to_grey
  // copies the pixels before the loader goes.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (pixbuf == nullptr) return unreadable("no picture in the data");
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
    return unreadable("unsupported pixel layout");
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  // The first size check saw only what the file announced; this one looks at the picture actually
  // produced.
  if (!size_supported(width, height)) return unsupported_size_text(width, height);
  // If a 400-row picture was filled only down to row 250, it is refused rather than printed with
  // unwritten rows. The PNG check also catches a missing end chunk when the row count looks
  // complete.
  if (state.decoded_bottom < height || png_without_end(file)) {
    return unreadable("image data ends before the last row");
  }
  return to_grey(pixbuf);
}

}  // namespace ruvel::receipt_raster
