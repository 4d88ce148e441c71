// How much the receipt conversion costs on top of decoding the PNG, for the tallest receipt a
// wide (640-dot) printer gets: 640×30000. Prints the ratio conversion / decode at the end.
#include "receipt_raster/raster_receipt.hpp"

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// As 3-byte RGB this is 1920 bytes a row and 57.6 million bytes in all. The summary line in
// RatioReporter spells out 640x30000, so change it along with these.
constexpr int kWidth = 640;
constexpr int kHeight = 30000;

// Mostly white paper with lines of glyph-like blocks, as a rendered receipt looks.
std::string receipt_png() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
  gdk_pixbuf_fill(pixbuf, 0xFFFFFFFF);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows may be padded, so pixels are addressed through the stride and not through width * 3.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < kHeight; ++y) {
    // Each text line is 28 rows high: 20 that may hold ink, then 8 left white, such as rows 48 to
    // 55.
    if (y % 28 >= 20) continue;  // line spacing
    for (int x = 16; x < kWidth - 16; ++x) {
      const int glyph = (x / 12 + y / 28) % 7;
      const bool ink = glyph != 0 && ((x % 12) < 2 || (y % 28) < 2 || ((x + y) % 9 == 0));
      const guchar grey = ink ? ((x + y) % 5 == 0 ? 200 : 20) : 255;  // some anti-aliasing
      guchar* at =
          pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 3;
      at[0] = at[1] = at[2] = grey;
    }
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
  // PNG data holds zero bytes, so the length is passed explicitly. The copy is made before the
  // GLib buffer is freed.
  std::string bytes(buffer, length);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

const std::string& png() {
  static const std::string bytes = receipt_png();
  return bytes;
}

const std::string& png_base64() {
  static const std::string text = [] {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png().data()), png().size());
    std::string out = std::string("data:image/png;base64,") + encoded;
    g_free(encoded);
    return out;
  }();
  return text;
}

void BM_PngDecodeOnly(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png().data()), png().size(),
                            nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    // The loader owns the pixbuf, so it is not released separately; dropping the loader below
    // frees both.
    benchmark::DoNotOptimize(gdk_pixbuf_loader_get_pixbuf(loader));
    g_object_unref(loader);
  }
}

void BM_WholeConversion(benchmark::State& state) {
  std::size_t job_size = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto job = ruvel::receipt_raster::make_raster_receipt(png_base64());
    // std::get throws if the result holds another alternative, so a failed conversion cannot pass
    // as a fast one.
    job_size = std::get<std::vector<std::uint8_t>>(job).size();
    benchmark::DoNotOptimize(job);
  }
  state.counters["job_bytes"] = static_cast<double>(job_size);
  state.counters["png_bytes"] = static_cast<double>(png().size());
}

// MinTime(2.0) becomes part of the reported name as "/min_time:2.000", which Finalize() uses for
// its lookup; changing it here means changing the keys there.
BENCHMARK(BM_PngDecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Console output plus the ratio of the two.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A benchmark that did not run, say because of a filter, yields 0 here, and the ratio is then
    // not printed.
    const double decode = times_["BM_PngDecodeOnly/min_time:2.000"];
    const double whole = times_["BM_WholeConversion/min_time:2.000"];
    if (decode > 0 && whole > 0) {
      std::printf(
          "640x30000 receipt: whole conversion %.1f ms, PNG decode alone %.1f ms, ratio %.2f\n",
          whole, decode, whole / decode);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  png_base64();  // build the fixture outside the timings
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
