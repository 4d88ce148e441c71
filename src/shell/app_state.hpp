#pragma once
// What the running application holds on the main thread.
#include "sql/sql_facility.hpp"
#include "updates/updater.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ruvel::shell {

struct AppState {
  GtkApplication* app = nullptr;
  bool automation = false;
  GtkWindow* window = nullptr;  // the window "main"
  WebKitWebView* view = nullptr;
  // Owned until the main loop has ended: a web driver's session lives in it and may still
  // answer after the window it closed is gone.
  WebKitWebContext* web_context = nullptr;
  std::string setup_failure;  // set when the setup hook failed: fatal
  bool restart_requested = false;
  std::vector<std::string> arguments;  // this process's own argv
  std::unique_ptr<sql::SqlFacility> sql;
  gulong placement_handler = 0;
  std::optional<updates::UpdateOffer> held_update;  // found by the last check, until released
  bool update_installing = false;
};

}  // namespace ruvel::shell
