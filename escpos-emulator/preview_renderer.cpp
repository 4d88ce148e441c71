/*
 * Draws a parsed job onto one cairo image surface and saves it as a PNG. A first pass over the
 * items fixes the paper width and total height, and a second draws them from top to bottom. Both
 * passes take heights from item_height(), which keeps every item inside the band reserved for it.
 * Text and marks go through the cairo context, whereas rasters are written straight into the
 * surface's pixels.
 */
#include "preview_renderer.hpp"

#include "text/utf8_text.hpp"

#include <cairo.h>

#include <algorithm>
#include <memory>

namespace escpos_emulator {
namespace {

constexpr int kNarrowPaper = 384;  // 58 mm paper, 32 columns of text
constexpr int kWidePaper = 576;    // 80 mm paper, 48 columns
// Used only to estimate how many columns a line needs: 32 × 12 = 384 and 48 × 12 = 576. The glyphs
// themselves advance by the font's own metrics.
constexpr int kColumnWidth = 12;
constexpr double kFontSize = 20.0;
constexpr int kLineHeight = 24;
constexpr int kMarkHeight = 28;  // cut and drawer marks
constexpr int kMargin = 8;

// Starts at the narrow paper and only grows. Text is counted in bytes: 33 bytes make 396 dots,
// more than 384, and select the 576-dot paper. A raster wider than that sets the width itself.
// Margins are not included.
int paper_width(const ParsedJob& job) {
  int width = kNarrowPaper;
  for (const auto& item : job.items) {
    if (const auto* image = std::get_if<RasterImage>(&item)) {
      width = std::max(width, image->width_dots);
    } else if (const auto* line = std::get_if<TextLine>(&item)) {
      if (static_cast<int>(line->text.size()) * kColumnWidth > kNarrowPaper) {
        width = std::max(width, kWidePaper);
      }
    }
  }
  return width;
}

// The result is also the step to the next item, so a new kind of item needs its height here to
// match what is drawn for it. Raster dots map to pixels one to one.
int item_height(const PrintedItem& item) {
  if (const auto* image = std::get_if<RasterImage>(&item)) return image->height;
  if (std::holds_alternative<TextLine>(item)) return kLineHeight;
  return kMarkHeight;
}

void draw_raster(cairo_surface_t* surface, const RasterImage& image, int left, int top) {
  // Pending cairo drawing must reach the pixel buffer before it is touched directly, and
  // cairo_surface_mark_dirty() afterwards tells cairo that the buffer changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride counts bytes and may include padding, so the row offset is applied before the cast
  // to 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* pixels =
        reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(top + y) * stride);
    for (int x = 0; x < image.width_dots; ++x) {
      const std::uint8_t byte = image.rows[static_cast<std::size_t>(y) * image.row_bytes +
                                           static_cast<std::size_t>(x / 8)];
      // Dot 10 is in byte 1 under mask 0x80 >> 2 = 0x20. Clear bits are skipped and leave the
      // white background as it is.
      if ((byte & (0x80U >> (x % 8))) != 0) pixels[left + x] = 0xFF000000U;
    }
  }
  cairo_surface_mark_dirty(surface);
}

void draw_text(cairo_t* cr, const TextLine& line, int width, int top) {
  // The received bytes may be anything, but cairo accepts only UTF-8, and an invalid string would
  // put the shared context into an error state that stops later drawing.
  const std::string text = ruvel::text::to_valid_utf8(line.text);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                         line.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  double x = kMargin;
  // `width` excludes the margins. On 384-dot paper a text 48 wide starts at 8 + 336 / 2 = 176 when
  // centred and at 8 + 336 = 344 when right-aligned.
  if (line.align == Align::kCentre) x = kMargin + (width - extents.x_advance) / 2;
  if (line.align == Align::kRight) x = kMargin + width - extents.x_advance;
  cairo_set_source_rgb(cr, 0, 0, 0);
  // cairo places text by its baseline, here 6 pixels above the bottom of the line to leave room
  // for descenders.
  cairo_move_to(cr, x, top + kLineHeight - 6);
  cairo_show_text(cr, text.c_str());
}

// Marks that are not printed ink (cut, drawer) are drawn in colour.
void draw_mark(cairo_t* cr, const char* label, int full_width, int top, bool dashed) {
  cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
  cairo_set_line_width(cr, 1.0);
  if (dashed) {
    const double dashes[] = {6.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, 0, top + kMarkHeight / 2.0);
    cairo_line_to(cr, full_width, top + kMarkHeight / 2.0);
    cairo_stroke(cr);
    // All items share the context, so the dash pattern is cleared rather than left to affect later
    // strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13.0);
  cairo_move_to(cr, kMargin, top + kMarkHeight / 2.0 - 3);
  cairo_show_text(cr, label);
}

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

bool write_preview_png(const ParsedJob& job, const std::string& path) {
  const int width = paper_width(job);
  // Top and bottom margin; a job without items still gives a picture 16 pixels high.
  int height = 2 * kMargin;
  for (const auto& item : job.items) height += item_height(item);
  const int full_width = width + 2 * kMargin;

  const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, full_width, std::max(height, 1)));
  const std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());

  int top = kMargin;
  for (const auto& item : job.items) {
    if (const auto* image = std::get_if<RasterImage>(&item)) {
      draw_raster(surface.get(), *image, kMargin, top);
    } else if (const auto* line = std::get_if<TextLine>(&item)) {
      draw_text(cr.get(), *line, width, top);
    } else if (const auto* cut = std::get_if<Cut>(&item)) {
      draw_mark(cr.get(), cut->partial ? "partial cut" : "cut", full_width, top, true);
    } else if (const auto* pulse = std::get_if<DrawerPulse>(&item)) {
      const std::string label = "cash drawer opened (pin " + std::to_string(pulse->pin) + ")";
      draw_mark(cr.get(), label.c_str(), full_width, top, false);
    }
    top += item_height(item);
  }
  cairo_surface_flush(surface.get());
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace escpos_emulator
