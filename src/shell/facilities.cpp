/*
 * Carries out the operations whose names contain a colon, such as "sql:load" or "window:set_size".
 * run_facility chooses by prefix: SQL and window operations return a CommandResult that it passes
 * to the reply, while version and restart answer directly and the updater receives the reply
 * handle itself. The AppState holds what lasts between calls: the SQL facility, the window and the
 * restart flag.
 */
#include "shell/facilities.hpp"

#include "lib/app_config.hpp"
#include "lib/build_settings.hpp"
#include "lib/never_throwing.hpp"
#include "shell/updater_facility.hpp"

#include <optional>

namespace ruvel::shell {
namespace {

// Arguments that are no object, an absent key and a value of the wrong type all give nothing,
// which is why the message built by missing covers both "absent" and "invalid".
std::optional<std::string> text_arg(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto found = args.find(key);
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<double> number_arg(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto found = args.find(key);
  if (found == args.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

CommandResult missing(const std::string& operation, const char* key) {
  return CommandResult::failure("Argumen '" + std::string(key) + "' untuk " + operation +
                                " tidak ada atau tidak valid");
}

CommandResult run_sql(AppState& state, const std::string& operation, const Json& args) {
  // Created by the first SQL operation of the process, whichever it is, and kept in the state for
  // the later ones.
  if (!state.sql) state.sql = std::make_unique<sql::SqlFacility>(sql::default_database_directory());
  // Handled before the check below because "db" is optional for close and required for the rest.
  if (operation == "sql:close") return state.sql->close(text_arg(args, "db"));
  const auto db = text_arg(args, "db");
  if (!db) return missing(operation, "db");
  if (operation == "sql:load") return state.sql->load(*db);
  if (operation == "sql:recovered") return state.sql->take_recovery(*db);
  const auto query = text_arg(args, "query");
  if (!query) return missing(operation, "query");
  // Indexing is possible here because text_arg has already found a query, so args is an object.
  // Without "values" the statement gets an empty list.
  const Json values = args.contains("values") ? args["values"] : Json::array();
  if (operation == "sql:execute") return state.sql->execute(*db, *query, values);
  // A name matched by none of the tests above runs as a select, so a new SQL operation needs its
  // own branch before this line.
  return state.sql->select(*db, *query, values);
}

Json size_json(int width, int height) {
  Json out = Json::object();
  out["width"] = width;
  out["height"] = height;
  return out;
}

// Sizes in the page's terms: inner size in physical pixels (with the scale
// factor beside it); changes in logical pixels.
CommandResult run_window(AppState& state, const std::string& operation, const Json& args) {
  GtkWindow* window = state.window;
  if (window == nullptr) return CommandResult::failure("Jendela utama tidak ada");
  // Kept at 1 or more, so the multiplication below cannot turn a size into zero.
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  if (operation == "window:scale_factor") return CommandResult::success(scale);
  if (operation == "window:inner_size") {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    // GTK reports logical pixels: 1200 by 800 at scale 2 is answered as 2400 by 1600. To set that
    // same size, the page sends 1200 by 800.
    return CommandResult::success(size_json(width * scale, height * scale));
  }
  if (operation == "window:is_maximized") {
    return CommandResult::success(gtk_window_is_maximized(window) != FALSE);
  }
  if (operation == "window:unmaximize") {
    gtk_window_unmaximize(window);
    return CommandResult::success(nullptr);
  }
  if (operation == "window:set_fullscreen") {
    if (!args.is_object() || !args.contains("fullscreen") || !args["fullscreen"].is_boolean()) {
      return missing(operation, "fullscreen");
    }
    if (args["fullscreen"].get<bool>()) {
      gtk_window_fullscreen(window);
    } else {
      gtk_window_unfullscreen(window);
    }
    return CommandResult::success(nullptr);
  }
  const bool sets_size = operation == "window:set_size";
  if (!sets_size && operation != "window:set_min_size") {
    return CommandResult::failure("Operasi " + operation + " tidak dikenal");
  }
  const auto width = number_arg(args, "width");
  const auto height = number_arg(args, "height");
  // X11 windows end at 32767 pixels; anything past an int would not even convert.
  constexpr double kLargestSide = 32767;
  // The test comes before the casts to int, which drop the fraction: 800.9 becomes 800, while 0.5
  // is refused rather than cut to 0. An absent side is refused too.
  const auto in_range = [&](const std::optional<double>& side) {
    return side && *side >= 1 && *side <= kLargestSide;
  };
  if (!in_range(width) || !in_range(height)) return missing(operation, "width/height");
  if (sets_size) {
    gtk_window_resize(window, static_cast<int>(*width), static_cast<int>(*height));
    return CommandResult::success(nullptr);
  }
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(*width);
  limits.min_height = static_cast<int>(*height);
  // Replaces the minimum that create_main_window set. The mask names the minimum size alone, so
  // the other zeroed fields have no effect.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  return CommandResult::success(nullptr);
}

}  // namespace

void run_facility(AppState& state, const std::string& operation, const Json& args,
                  const ReplyHandle& reply) {
  if (operation.rfind("sql:", 0) == 0) {
    reply->answer(never_throwing([&] { return run_sql(state, operation, args); }));
  } else if (operation.rfind("window:", 0) == 0) {
    reply->answer(never_throwing([&] { return run_window(state, operation, args); }));
  } else if (operation == "app:version") {
    reply->succeed(std::string(config::app_version()));
  } else if (operation == "process:restart") {
    // Answered before the quit, while the main loop can still deliver it to the page; the flag is
    // set before the quit as well.
    reply->succeed(nullptr);
    state.restart_requested = true;
    g_application_quit(G_APPLICATION(state.app));
  } else if (operation.rfind("updater:", 0) == 0) {
    run_updater(state, operation, args, reply);
  } else {
    reply->fail("Operasi " + operation + " tidak diizinkan");
  }
}

}  // namespace ruvel::shell
