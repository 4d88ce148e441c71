#pragma once
// Transport of the command bridge: script messages with reply.
#include "lib/command_result.hpp"
#include "shell/app_state.hpp"

#include <memory>
#include <string>

namespace ruvel::shell {

// One pending answer to the page. Main thread only; answered exactly once.
class Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~Reply();
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void succeed(const Json& value);
  void fail(const std::string& message);
  void answer(const CommandResult& result);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

using ReplyHandle = std::shared_ptr<Reply>;

void connect_command_bridge(WebKitUserContentManager* content, AppState& state);

// Delivers a host event to the page as a "ruvel-host-event" DOM event.
void emit_to_page(AppState& state, const std::string& event, const Json& payload);

}  // namespace ruvel::shell
