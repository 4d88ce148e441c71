#pragma once
// Transport of the command bridge: script messages with reply.
#include "lib/command_result.hpp"
#include "shell/app_state.hpp"

#include <functional>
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

// Runs `work` on the worker pool, then `on_main` with its result on the main thread.
void run_on_worker(std::function<CommandResult()> work,
                   std::function<void(const CommandResult&)> on_main);

// Queues `work` for the main thread, in order with the answers above.
void run_on_main(std::function<void()> work);

// Delivers a host event to the page as a "ruvel-host-event" DOM event.
void emit_to_page(AppState& state, const std::string& event, const Json& payload);

}  // namespace ruvel::shell
