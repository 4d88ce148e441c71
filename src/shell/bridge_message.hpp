#pragma once
// The wire form of one bridge call and of its answer. Both cross as JSON text: WebKit's own
// conversion of script objects between the page and the host does not keep their key order,
// and form fields and records must arrive in the order their writer gave them.
#include "lib/command_result.hpp"

#include <webkit2/webkit2.h>

#include <optional>

namespace ruvel::shell {

// Injected before any page script: the page's only road to the host (`window.ruvelHost`).
extern const char* const kBridgeScript;

// The call the page posted, keys in the page's order; nothing when the message is not JSON text.
std::optional<Json> read_bridge_message(JSCValue* message);

// A success as the page's bridge script expects it: the JSON text of the value.
JSCValue* bridge_answer(JSCContext* context, const Json& value);

}  // namespace ruvel::shell
