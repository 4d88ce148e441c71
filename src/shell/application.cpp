/*
 * Takes the process from its first line to its exit status. run_application starts GTK, registers
 * the application and runs the loop, while one AppState on its stack is shared with the signal
 * handlers and outlives the loop. GApplication hands each launch to on_command_line: with no
 * window it builds one, otherwise it brings the existing one forward. A setup failure or a restart
 * request is only noted in the state and acted on after the loop has ended.
 */
#include "shell/application.hpp"

#include "lib/app_config.hpp"
#include "lib/never_throwing.hpp"
#include "lib/start_environment.hpp"
#include "shell/command_bridge.hpp"
#include "shell/main_window.hpp"
#include "shell/start_trace.hpp"
#include "shell/window_setup.hpp"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace ruvel::shell {
namespace {

int fail_start(const std::string& description) {
  std::cerr << config::kFatalMessage << ": " << description << std::endl;
  return config::kFatalExitStatus;
}

bool wants_automation(int argc, char** argv) {
#ifdef RUVEL_AUTOMATION
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return false;
}

// Scheme URLs on a later command line only bring the window forward; the
// page may listen for them.
void deliver_deep_links(AppState& state, GApplicationCommandLine* command_line) {
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  const std::string prefix = std::string(config::kUrlScheme) + ":";
  Json urls = Json::array();
  for (gint i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(prefix, 0) == 0) urls.push_back(argv[i]);
  }
  // The Json array has its own copies of the strings, so the argument vector can be freed before
  // the event goes out.
  g_strfreev(argv);
  if (!urls.empty()) emit_to_page(state, "deep-link", urls);
}

int take_command_line(AppState& state, GApplicationCommandLine* command_line) {
  if (state.window != nullptr) {
    // A second launch handed over its arguments: bring ourselves forward.
    deliver_deep_links(state, command_line);
    bring_main_window_forward(state);
    return 0;
  }
  create_main_window(state);
  trace_start_step("window created, page requested");
  if (auto failure = register_deep_links()) {
    // Only noted here: run_application prints it after the loop and returns the fatal status.
    state.setup_failure = *failure;
    g_application_quit(G_APPLICATION(state.app));
    return config::kFatalExitStatus;
  }
  place_when_mapped(state);
  gtk_widget_show_all(GTK_WIDGET(state.window));
  trace_start_step("window shown");
  return 0;
}

int on_command_line(GApplication* /*app*/, GApplicationCommandLine* command_line, gpointer data) {
  // Stands if take_command_line throws, so a broken launch reports the fatal status.
  int status = config::kFatalExitStatus;
  guarded_callback("command line", [&] {
    status = take_command_line(*static_cast<AppState*>(data), command_line);
  });
  return status;
}

void on_activate(GApplication* /*app*/, gpointer data) {
  bring_main_window_forward(*static_cast<AppState*>(data));
}

// Restart: the same program again (the AppImage file when there is one),
// replacing this process once everything is closed.
void restart(const AppState& state) {
  std::string program = "/proc/self/exe";
  // An empty APPIMAGE counts as unset.
  if (const char* appimage = g_getenv("APPIMAGE"); appimage != nullptr && *appimage != '\0') {
    program = appimage;
  }
  // These pointers borrow the strings in state.arguments, and the closing null is the end mark
  // execv needs: two arguments make three entries.
  std::vector<char*> argv;
  argv.reserve(state.arguments.size() + 1);
  for (const auto& argument : state.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // execv returns only when it fails, so the line below is reached only then.
  execv(program.c_str(), argv.data());
  std::cerr << config::kFatalMessage << ": restart failed: " << std::strerror(errno) << std::endl;
}

}  // namespace

int run_application(int argc, char** argv) {
  trace_start_step("host started");
  prepare_start_environment();
  AppState state;
  state.automation = wants_automation(argc, argv);
  // Copied before gtk_init_check, which may remove GTK's own options from argv; a restart passes
  // on the full list.
  state.arguments.assign(argv, argv + argc);

  GError* error = nullptr;
  if (!gtk_init_check(&argc, &argv)) {
    return fail_start("cannot open the display (is DISPLAY set?)");
  }
  trace_start_step("GTK started");
  // An automated run is non-unique, so it opens its own window instead of passing its arguments to
  // a copy already running.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (state.automation ? G_APPLICATION_NON_UNIQUE : 0));
  state.app = gtk_application_new(std::string(config::kApplicationId).c_str(), flags);
  g_signal_connect(state.app, "command-line", G_CALLBACK(on_command_line), &state);
  g_signal_connect(state.app, "activate", G_CALLBACK(on_activate), &state);

  // Single instance first: a second launch ends here, inside run().
  if (!g_application_register(G_APPLICATION(state.app), nullptr, &error)) {
    const std::string description = error != nullptr ? error->message : "registration failed";
    g_clear_error(&error);
    g_object_unref(state.app);
    return fail_start(description);
  }
  trace_start_step("application registered");
  const int status = g_application_run(G_APPLICATION(state.app), argc, argv);
  g_clear_object(&state.web_context);
  g_object_unref(state.app);
  // A failed setup outranks a restart, and the restart comes last because a successful execv never
  // returns.
  if (!state.setup_failure.empty()) return fail_start(state.setup_failure);
  if (state.restart_requested) restart(state);
  return status;
}

}  // namespace ruvel::shell
