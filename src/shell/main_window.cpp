/*
 * Builds the main window and the web view in it. create_main_window makes the context with its
 * storage and asset scheme, then the content manager with the bridge, then the view from both, and
 * loads the start page last, once the handlers are connected. The handlers decide on permissions
 * and navigation and clear the pointers in AppState when the window is destroyed; a null window or
 * view there means that there is none. With RUVEL_AUTOMATION defined, a web driver can take over
 * the view and a benchmark can time the first paint.
 */
#include "shell/main_window.hpp"

#include "lib/app_config.hpp"
#include "lib/build_settings.hpp"
#include "lib/demo_start.hpp"
#include "lib/permission_policy.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/bridge_message.hpp"
#include "shell/color_scheme.hpp"
#include "shell/command_bridge.hpp"
#include "shell/start_trace.hpp"
#include "updates/semver.hpp"

#include <cstdio>
#include <string>

namespace ruvel::shell {
namespace {

std::string data_directory(const char* base) {
  return std::string(base) + "/" + std::string(config::kApplicationId) + "/webview";
}

gboolean on_permission_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                               gpointer /*data*/) {
  DeviceRequest device;
  // Other kinds of request leave the fields of DeviceRequest at their defaults, and
  // decide_permission judges them from that.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    device.is_media = true;
    device.audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    device.video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
  }
  switch (decide_permission(device)) {
    case PermissionAnswer::kAllow:
      webkit_permission_request_allow(request);
      return TRUE;
    case PermissionAnswer::kDeny:
      webkit_permission_request_deny(request);
      return TRUE;
    case PermissionAnswer::kDefault:
      // FALSE leaves the request to WebKit, which denies what no handler has taken.
      return FALSE;
  }
  return FALSE;
}

// The window shows only the packaged client; links elsewhere go nowhere.
gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer /*data*/) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(request);
  const std::string origin = std::string(config::kAssetOrigin) + "/";
  // Only plain navigation can pass: a new window is refused even for the client's own pages. The
  // slash at the end of origin keeps a longer host name with the same start from matching.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (uri.rfind(origin, 0) == 0 || uri == "about:blank")) {
    return FALSE;
  }
  // TRUE goes with the ignore call: it stops WebKit from applying its own default, which is to
  // follow the link.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

#ifdef RUVEL_AUTOMATION
// A driver asking for a view gets the window's existing one, so no second view is created for it.
WebKitWebView* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer data) {
  return static_cast<AppState*>(data)->view;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config::kExecutableName).c_str());
  // The build's own version; a pre-release tag has no place in the three numbers.
  if (const auto version = updates::parse_semver(config::app_version())) {
    webkit_application_info_set_version(info, static_cast<guint64>(version->major),
                                        static_cast<guint64>(version->minor),
                                        static_cast<guint64>(version->patch));
  }
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}
#endif

#ifdef RUVEL_AUTOMATION
// Benchmark hook (development builds only): report the first paint of the
// client page on standard output, and quit after it when asked.
void on_bench_painted(GObject* view, GAsyncResult* result, gpointer data) {
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value != nullptr) g_object_unref(value);
  trace_start_step("first paint");
  std::puts("first-paint");
  // Output to a pipe is buffered, so without the flush a waiting reader would not see the line
  // yet.
  std::fflush(stdout);
  if (g_strcmp0(g_getenv("RUVEL_BENCH_FIRST_PAINT"), "exit") == 0) {
    g_application_quit(G_APPLICATION(static_cast<AppState*>(data)->app));
  }
}

void on_bench_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) trace_start_step("page committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  trace_start_step("page loaded");
  // The first frame callback runs before that frame is painted, the second one a frame later, so
  // the promise settles once a paint has had its turn.
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));", -1,
      nullptr, nullptr, nullptr, nullptr, on_bench_painted, data);
}
#endif

// The caller owns the returned context; create_main_window stores it in the state and
// run_application releases it after the loop.
WebKitWebContext* create_context(AppState& state) {
  const std::string data_dir = data_directory(g_get_user_data_dir());
  const std::string cache_dir = data_directory(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // The document viewer model caches least, and the client's files come from the program itself.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context);
#ifdef RUVEL_AUTOMATION
  if (state.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &state);
  }
#else
  (void)state;
#endif
  return context;
}

WebKitUserContentManager* create_content_manager(AppState& state) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected into the top frame only, so a page inside an iframe finds no window.ruvelHost.
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // `make run` names the demo shop and printer for a fresh profile (development builds only).
  if (const auto demo =
          config::demo_start_script(g_getenv("RUVEL_DEMO_SHOP"), g_getenv("RUVEL_DEMO_PRINTER"))) {
    WebKitUserScript* values =
        webkit_user_script_new(demo->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, values);
    webkit_user_script_unref(values);
  }
  connect_command_bridge(content, state);
  return content;
}

}  // namespace

void create_main_window(AppState& state) {
  WebKitWebContext* context = create_context(state);
  WebKitUserContentManager* content = create_content_manager(state);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mediasource(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
#ifdef RUVEL_AUTOMATION
  // Under test automation the camera scanner gets WebKit's fake camera, so its
  // dialog runs with a live stream where the machine has no camera.
  if (state.automation) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
  // Being set is enough: even an empty value turns the tools on.
  if (g_getenv("RUVEL_DEVTOOLS") != nullptr) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }

  // The context, content manager and automation flag can only be given while the view is
  // constructed, hence g_object_new with properties.
  state.view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", state.automation ? TRUE : FALSE, nullptr));
  // The view holds its own references to both. The context's is kept, as it must outlast the view.
  g_object_unref(settings);
  g_object_unref(content);
  state.web_context = context;
  g_signal_connect(state.view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(state.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  // WebDriver closes the window through the view.
  g_signal_connect(state.view, "close", G_CALLBACK(+[](WebKitWebView* /*view*/, gpointer data) {
                     auto* app_state = static_cast<AppState*>(data);
                     // Already null if the window was destroyed first; the destroy handler below
                     // clears it.
                     if (app_state->window != nullptr)
                       gtk_widget_destroy(GTK_WIDGET(app_state->window));
                   }),
                   &state);

  // An application window holds the application: when it is destroyed and no other is left, the
  // main loop ends.
  state.window = GTK_WINDOW(gtk_application_window_new(state.app));
  gtk_window_set_title(state.window, std::string(config::kProductName).c_str());
  gtk_window_set_default_size(state.window, config::kInitialWidth, config::kInitialHeight);
  GdkGeometry limits{};
  limits.min_width = config::kMinWidth;
  limits.min_height = config::kMinHeight;
  gtk_window_set_geometry_hints(state.window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));
  // Destroying the window takes the view inside it along, so both pointers are cleared together.
  // emit_to_page then drops events, from_own_page refuses calls and bring_main_window_forward does
  // nothing.
  g_signal_connect(state.window, "destroy", G_CALLBACK(+[](GtkWidget* /*widget*/, gpointer data) {
                     auto* app_state = static_cast<AppState*>(data);
                     app_state->window = nullptr;
                     app_state->view = nullptr;
                   }),
                   &state);

#ifdef RUVEL_AUTOMATION
  // Any value turns on the first paint report; the value exit also quits after it.
  if (g_getenv("RUVEL_BENCH_FIRST_PAINT") != nullptr) {
    g_signal_connect(state.view, "load-changed", G_CALLBACK(on_bench_load), &state);
  }
#endif
  follow_desktop_color_scheme();
  const std::string start = std::string(config::kAssetOrigin) + "/index.html";
  // Comes last, so that on_decide_policy and the bridge are in place for the very first
  // navigation.
  webkit_web_view_load_uri(state.view, start.c_str());
}

void bring_main_window_forward(AppState& state) {
  if (state.window == nullptr) return;
  gtk_widget_show(GTK_WIDGET(state.window));
  // Showing alone does not restore a minimised window.
  gtk_window_deiconify(state.window);
  gtk_window_present(state.window);
}

}  // namespace ruvel::shell
