#include "lib/demo_start.hpp"

#include "lib/command_result.hpp"

namespace ruvel::config {

bool demo_start_enabled() {
#ifdef RUVEL_DEMO_START
  return true;
#else
  return false;
#endif
}

std::optional<std::string> demo_start_script(const char* shop, const char* printer) {
  if (!demo_start_enabled()) return std::nullopt;
  Json values = Json::object();
  if (shop != nullptr && *shop != '\0') values["shop"] = shop;
  if (printer != nullptr && *printer != '\0') values["printer"] = printer;
  if (values.empty()) return std::nullopt;
  // JSON with everything outside ASCII escaped is a script literal no value can break out of.
  const std::string literal = values.dump(-1, ' ', true, Json::error_handler_t::replace);
  return "Object.defineProperty(window, \"ruvelDemoStart\", { value: Object.freeze(" + literal +
         ") });";
}

}  // namespace ruvel::config
