/*
 * Carries calls from the page to the host and the answers back. on_message wraps WebKit's reply in
 * a shared Reply, take_message checks the page and the message's shape, and the name then goes to
 * run_facility or run_command. Commands run at once on the main thread, on the worker pool or on
 * the print queue; pool results come back through run_on_main, because a Reply belongs to the main
 * thread. The shared handle travels inside the callbacks, and when the last one goes, an
 * unanswered Reply reports an error itself.
 */
#include "shell/command_bridge.hpp"

#include "lib/access_list.hpp"
#include "lib/app_config.hpp"
#include "lib/dispatcher.hpp"
#include "lib/never_throwing.hpp"
#include "shell/bridge_message.hpp"
#include "shell/facilities.hpp"
#include "shell/start_trace.hpp"

#include <utility>

namespace ruvel::shell {
namespace {

// The signal detail in connect_command_bridge spells this name out again; if the two differ, no
// message arrives.
constexpr const char* kChannel = "ruvel";

struct TaskJob {
  std::function<CommandResult()> work;
  std::function<void(const CommandResult&)> on_main;
};

// Takes ownership of the TaskJob. The work runs while the lambda's captures are being built, so
// still on the pool thread; only on_main waits for the main loop. It is moved, not copied, so the
// reply handle inside travels along.
void run_job(gpointer data) {
  std::unique_ptr<TaskJob> job(static_cast<TaskJob*>(data));
  guarded_callback("worker", [&] {
    // Answers go back on the main thread, where the page's context lives.
    run_on_main([result = never_throwing(job->work), on_main = std::move(job->on_main)] {
      on_main(result);
    });
  });
}

// Task commands may overlap without limit: an unbounded pool.
GThreadPool* worker_pool() {
  static GThreadPool* pool = g_thread_pool_new(
      [](gpointer data, gpointer /*user*/) { run_job(data); }, nullptr, -1, FALSE, nullptr);
  return pool;
}

// One printing job at a time, in the order they came: two jobs never interleave at a
// printer, and the window never waits for the spooler.
GThreadPool* print_queue() {
  static GThreadPool* pool = g_thread_pool_new(
      [](gpointer data, gpointer /*user*/) { run_job(data); }, nullptr, 1, FALSE, nullptr);
  return pool;
}

bool from_own_page(const AppState& state) {
  if (state.view == nullptr) return false;
  const char* uri = webkit_web_view_get_uri(state.view);
  const std::string origin = std::string(config::kAssetOrigin) + "/";
  return uri != nullptr && std::string(uri).rfind(origin, 0) == 0;
}

void run_command(const std::string& name, const Json& args, const ReplyHandle& reply) {
  Dispatch dispatch = prepare_command(name, args);
  if (std::holds_alternative<UnknownCommand>(dispatch)) {
    reply->fail("Perintah tidak dikenal: " + name);
    return;
  }
  if (const auto* error = std::get_if<ArgumentError>(&dispatch)) {
    reply->fail(error->message);
    return;
  }
  auto& call = std::get<PreparedCall>(dispatch);
  auto answer = [reply](const CommandResult& result) { reply->answer(result); };
  switch (call.runs_on) {
    case RunsOn::kMainThread:
      reply->answer(never_throwing(call.run));
      return;
    case RunsOn::kTask:
      run_on_worker(std::move(call.run), std::move(answer));
      return;
    case RunsOn::kPrintQueue:
      g_thread_pool_push(print_queue(), new TaskJob{std::move(call.run), std::move(answer)},
                         nullptr);
      return;
  }
}

void take_message(AppState& state, JSCValue* value, const ReplyHandle& reply) {
  if (!from_own_page(state)) {
    reply->fail("Halaman ini tidak boleh memanggil perintah aplikasi");
    return;
  }
  // Unreadable text becomes a Json null, which fails the object test below and gets the same
  // refusal as a message without a command.
  const Json message = read_bridge_message(value).value_or(nullptr);
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    reply->fail("Pesan perintah tidak valid");
    return;
  }
  const std::string name = message["command"].get<std::string>();
  trace_start_step("command asked", name);
  const Json args = message.contains("args") ? message["args"] : Json::object();
  // A colon marks a facility operation, which must be on the access list; names without one go to
  // the dispatcher.
  if (name.find(':') != std::string::npos) {
    if (!facility_operation_allowed(name)) {
      reply->fail("Operasi " + name + " tidak diizinkan");
      return;
    }
    run_facility(state, name, args, reply);
    return;
  }
  run_command(name, args, reply);
}

gboolean on_message(WebKitUserContentManager* /*content*/, JSCValue* value,
                    WebKitScriptMessageReply* message_reply, gpointer data) {
  guarded_callback("command bridge", [&] {
    // Whatever happens below, the reply is answered (its destructor says so at the latest).
    auto reply = std::make_shared<Reply>(message_reply, jsc_value_get_context(value));
    // The lambda itself only returns success, so a failure here means take_message threw. If an
    // answer had already gone out, fail does nothing.
    const CommandResult taken = never_throwing([&] {
      take_message(*static_cast<AppState*>(data), value, reply);
      return CommandResult::success(nullptr);
    });
    if (!taken.ok()) reply->fail(taken.error());
  });
  return TRUE;
}

}  // namespace

// Takes its own references, since a queued command outlives the signal handler and succeed needs
// the context to build its value.
Reply::Reply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

Reply::~Reply() {
  if (!answered_) {
    webkit_script_message_reply_return_error_message(reply_, "Perintah berakhir tanpa jawaban");
  }
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void Reply::succeed(const Json& value) {
  if (answered_) return;
  trace_start_step("command answered");
  answered_ = true;
  JSCValue* result = bridge_answer(context_, value);
  webkit_script_message_reply_return_value(reply_, result);
  g_object_unref(result);
}

void Reply::fail(const std::string& message) {
  if (answered_) return;
  trace_start_step("command failed");
  answered_ = true;
  webkit_script_message_reply_return_error_message(reply_, message.c_str());
}

void Reply::answer(const CommandResult& result) {
  if (result.ok()) {
    succeed(result.value());
  } else {
    fail(result.error());
  }
}

void run_on_worker(std::function<CommandResult()> work,
                   std::function<void(const CommandResult&)> on_main) {
  g_thread_pool_push(worker_pool(), new TaskJob{std::move(work), std::move(on_main)}, nullptr);
}

void run_on_main(std::function<void()> work) {
  auto* job = new std::function<void()>(std::move(work));
  // Default priority rather than idle priority, so answers do not wait behind redraws; sources of
  // equal priority run in the order they were added.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        guarded_callback("main-thread task", *task);
        return G_SOURCE_REMOVE;
      },
      job, nullptr);
}

void connect_command_bridge(WebKitUserContentManager* content, AppState& state) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::ruvel", G_CALLBACK(on_message),
                   &state);
}

void emit_to_page(AppState& state, const std::string& event, const Json& payload) {
  // The view is null once the window is destroyed, and the event is then dropped.
  if (state.view == nullptr) return;
  Json detail = Json::object();
  detail["event"] = event;
  detail["payload"] = payload;
  // The JSON text stands in the script as an object literal. Invalid UTF-8 is replaced, as dump
  // would otherwise throw.
  const std::string script =
      "window.dispatchEvent(new CustomEvent(\"ruvel-host-event\", {detail: " +
      detail.dump(-1, ' ', false, Json::error_handler_t::replace) + "}));";
  webkit_web_view_evaluate_javascript(state.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace ruvel::shell
