/*
 * Places the main window on the monitor that shows it and registers the deep-link scheme for the
 * user. Placement hangs on the window's map event: the handler measures monitor and window,
 * converts GDK's logical pixels to physical ones for the placement rule, and converts the answer
 * back before resizing and moving.
 */
#include "shell/window_setup.hpp"

#include "lib/url_scheme_registration.hpp"
#include "lib/window_placement.hpp"
#include "shell/start_trace.hpp"

#include <algorithm>
#include <cmath>

namespace ruvel::shell {
namespace {

void place(AppState& state) {
  GtkWidget* widget = GTK_WIDGET(state.window);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window == nullptr) return;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk_window);
  if (monitor == nullptr) return;  // keep the configured size and position

  // At least 1, because the results are divided by it further down.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  int inner_width = 0;
  int inner_height = 0;
  gtk_window_get_size(state.window, &inner_width, &inner_height);

  // GDK speaks logical pixels; the placement rule is in physical ones.
  auto physical = [scale](int logical) {
    // Clamped before the cast, as a negative int would wrap to a huge unsigned value. At scale 2,
    // 1920 logical pixels become 3840.
    return static_cast<std::uint32_t>(std::max(0, logical) * scale);
  };
  const WorkArea work{static_cast<std::int64_t>(area.x) * scale,
                      static_cast<std::int64_t>(area.y) * scale, physical(area.width),
                      physical(area.height)};
  const WindowSizes sizes{physical(frame.width), physical(frame.height), physical(inner_width),
                          physical(inner_height)};
  const Placement placement = place_main_window(work, scale, sizes);

  // Back to logical pixels, fractions dropped: 1281 at scale 2 gives 640. GTK accepts only sizes
  // above zero, hence the floor of 1.
  gtk_window_resize(state.window, std::max(1, static_cast<int>(placement.inner_width / scale)),
                    std::max(1, static_cast<int>(placement.inner_height / scale)));
  gtk_window_move(state.window, static_cast<int>(placement.x / scale),
                  static_cast<int>(placement.y / scale));
}

}  // namespace

std::optional<std::string> register_deep_links() {
  return register_url_scheme(g_get_user_data_dir(), g_get_user_config_dir(), deep_link_program());
}

void place_when_mapped(AppState& state) {
  // Decoration sizes are known only once the window manager framed the window.
  state.placement_handler = g_signal_connect(
      state.window, "map-event",
      G_CALLBACK(+[](GtkWidget* widget, GdkEvent* /*event*/, gpointer data) -> gboolean {
        auto* app_state = static_cast<AppState*>(data);
        place(*app_state);
        trace_start_step("window placed");
        // One placement only: a window hidden and shown again stays where the user left it.
        g_signal_handler_disconnect(widget, app_state->placement_handler);
        return FALSE;
      }),
      &state);
}

}  // namespace ruvel::shell
