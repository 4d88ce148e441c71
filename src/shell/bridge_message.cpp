/*
 * Carries JSON between the page and the host as plain strings. kBridgeScript gives the page
 * ruvelHost.invoke, which posts the command and its arguments as text and parses the text that
 * comes back; read_bridge_message and bridge_answer are the host's side of that exchange.
 */
#include "shell/bridge_message.hpp"

#include <string>

namespace ruvel::shell {

const char* const kBridgeScript = R"JS((() => {
  if (window.ruvelHost) return;
  const channel = window.webkit.messageHandlers.ruvel;
  const host = Object.freeze({
    async invoke(command, args) {
      const message = { command: String(command), args: args === undefined ? {} : args };
      return JSON.parse(await channel.postMessage(JSON.stringify(message)));
    },
  });
  Object.defineProperty(window, "ruvelHost", { value: host, writable: false, configurable: false });
})();)JS";

std::optional<Json> read_bridge_message(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // Empty text becomes null here; malformed text gives a discarded value instead of throwing,
  // since exceptions are switched off.
  Json parsed = size == 0 ? Json(nullptr) : Json::parse(data, data + size, nullptr, false);
  g_bytes_unref(bytes);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

JSCValue* bridge_answer(JSCContext* context, const Json& value) {
  // Bytes that are not valid UTF-8 are replaced, as dump would otherwise throw on them.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return jsc_value_new_string(context, text.c_str());
}

}  // namespace ruvel::shell
