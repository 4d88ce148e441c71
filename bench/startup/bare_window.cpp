// The floor for start-up: a plain GTK window with a WebKitGTK view showing a
// static page, reporting its first paint the same way the app does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The same steps the app reports under RUVEL_START_TRACE, on the same clock.
void trace(const char* step) {
  if (g_getenv("RUVEL_START_TRACE") == nullptr) return;
  timespec clock{};
  clock_gettime(CLOCK_MONOTONIC, &clock);
  std::fprintf(
      stderr, "start %.1f ms  %s\n",
      static_cast<double>(clock.tv_sec) * 1000.0 + static_cast<double>(clock.tv_nsec) / 1e6, step);
}

constexpr const char* kPage =
    "<!doctype html><html lang=id><head><title>floor</title></head>"
    "<body><h1>Ruvel POS</h1><p>static page</p></body></html>";

void on_painted(GObject* view, GAsyncResult* result, gpointer /*data*/) {
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value != nullptr) g_object_unref(value);
  trace("first paint");
  std::puts("first-paint");
  std::fflush(stdout);
  if (g_strcmp0(g_getenv("RUVEL_BENCH_FIRST_PAINT"), "exit") == 0) gtk_main_quit();
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer /*data*/) {
  if (event == WEBKIT_LOAD_COMMITTED) trace("page committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  trace("page loaded");
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));", -1,
      nullptr, nullptr, nullptr, nullptr, on_painted, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  trace("host started");
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  trace("window shown");
  gtk_main();
  return 0;
}
