// Calls from a real page through the injected bridge script and WebKit's message channel,
// taken apart by the host's own reader and argument parser.
#include "shell/bridge_message.hpp"
#include "lib/arguments.hpp"
#include "shell/command_bridge.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ruvel::shell {
namespace {

using Names = std::vector<std::string>;

// Runs `page_script` in a web view whose only road to the host is the bridge script, and
// hands every call to `handle`; the page ends with invoke("done").
class BridgePage {
 public:
  using Handler = std::function<Json(const std::string& command, const Json& args)>;

  // Sets up the same script, channel and signal as the application, but with this class's own
  // handler. The application's origin check is not involved, so a page at about:blank can call.
  explicit BridgePage(Handler handle) : handle_(std::move(handle)) {
    content_ = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, "ruvel",
                                                                           nullptr);
    g_signal_connect(content_, "script-message-with-reply-received::ruvel", G_CALLBACK(on_message),
                     this);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    // A new widget's reference is floating and no container adopts this one, so the page takes it
    // over and releases it in the destructor.
    g_object_ref_sink(view_);
  }
  ~BridgePage() {
    g_object_unref(view_);
    g_object_unref(content_);
  }
  // The signal handler holds this object's address, so a copy would not receive the calls.
  BridgePage(const BridgePage&) = delete;
  BridgePage& operator=(const BridgePage&) = delete;

  // False when the page did not finish within the time.
  bool run(const std::string& page_script) {
    // The script is pasted into the HTML, so it must not contain a closing script tag.
    const std::string html = "<!doctype html><script>" + page_script + "</script>";
    webkit_web_view_load_html(view_, html.c_str(), "about:blank");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Messages from the page arrive as main loop events, so the loop is turned by hand here until
    // on_message sets done_.
    while (!done_ && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, TRUE);
    }
    return done_;
  }

  std::string unreadable;  // the first message the host could not read

 private:
  static gboolean on_message(WebKitUserContentManager* /*content*/, JSCValue* value,
                             WebKitScriptMessageReply* message_reply, gpointer data) {
    auto* self = static_cast<BridgePage*>(data);
    // A local object is enough, because each path below answers before returning; the application
    // needs a shared handle for its later answers.
    Reply reply(message_reply, jsc_value_get_context(value));
    const std::optional<Json> message = read_bridge_message(value);
    if (!message || !message->is_object() || !message->contains("command")) {
      if (self->unreadable.empty()) {
        gchar* text = jsc_value_to_string(value);
        self->unreadable = text != nullptr ? text : "?";
        g_free(text);
      }
      reply.fail("unreadable");
      // Ends the run at once instead of waiting out the deadline. run then returns true, and the
      // test finds the fault through the text kept in unreadable.
      self->done_ = true;
      return TRUE;
    }
    const std::string command = message->at("command").get<std::string>();
    if (command == "done") self->done_ = true;
    // The handler is called for "done" too, and its result is the answer the page gets.
    reply.succeed(self->handle_(command, message->value("args", Json::object())));
    return TRUE;
  }

  Handler handle_;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool done_ = false;
};

// Lists the names in the order the map yields them, which is the very thing under test.
Names names_of(const TextMap& map) {
  Names out;
  for (const auto& [name, value] : map) out.push_back(name);
  return out;
}

// Counts down from catatan_39 to catatan_0, forty names. Sorting would put catatan_0 first and
// catatan_10 before catatan_2.
Names many_names() {
  Names out;
  for (int i = 39; i >= 0; --i) out.push_back("catatan_" + std::to_string(i));
  return out;
}

// Sets a sorted order would break (reverse alphabetical) and a hashed one (many names).
const std::vector<Names>& field_sets() {
  // A set's position here is its number on both sides of the bridge. Names must not look like
  // whole numbers: script objects list such keys first, whatever order they were added in.
  static const std::vector<Names> sets = {
      {"zeta", "alpha", "mid"},
      {"zeta", "yogurt", "x_ray", "mid", "delta", "alpha"},
      {"customer",       "customer_id",    "warehouse",         "warehouse_id",
       "biller",         "biller_id",      "pegawai",           "pos",
       "pos_note",       "staff_note",     "order_discount_id", "sale_status",
       "order_discount", "order_tax",      "shipping",          "products",
       "payments",       "total_items",    "total_quantity",    "total",
       "grand_total",    "total_discount", "total_tax",         "payment_status",
       "paid",           "due_date"},
      many_names(),
  };
  return sets;
}

// Calls per set. With four sets the page makes 32 requests and 32 reports, so an order that holds
// only now and then is likely to show.
constexpr int kRounds = 8;

class BridgeOrder : public ::testing::Test {
 protected:
  // gtk_init_check returns false without a display, where gtk_init would end the whole process.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

// Checks both directions: received holds the field order the host read from each request, answered
// holds the key order the page saw in each echo. Both are indexed by set, then by round.
TEST_F(BridgeOrder, MultipartFieldsAndAnswersKeepThePagesOrder) {
  std::vector<std::vector<Names>> received(field_sets().size());
  std::vector<std::vector<Names>> answered(field_sets().size());
  BridgePage page([&](const std::string& command, const Json& args) -> Json {
    if (command == "api_multipart_request") {
      const MultipartRequest request = arguments::take_multipart_request(command, args, "request");
      // The set's number travels as the last part of the address: "/2" gives 2. The address is
      // just a label here, as this handler sends nothing out.
      const auto index = std::stoul(request.url.substr(request.url.rfind('/') + 1));
      received.at(index).push_back(names_of(request.fields));
      // Echo the fields as a record, so the answer's order is checked on the page too.
      Json echo = Json::object();
      for (const auto& [name, value] : request.fields) echo[name] = value;
      return echo;
    }
    if (command == "report") {
      // The page reports its keys as an array, whose order JSON itself fixes, so the report stays
      // reliable even if the order of object keys were lost.
      answered.at(args.at("index").get<std::size_t>()).push_back(args.at("keys").get<Names>());
    }
    return nullptr;
  });

  // The sets enter the script as JSON, which is also valid script. Each call is awaited, so rounds
  // arrive one after another and match their index. The finally sends "done" even when the script
  // throws, so a broken page ends the run early and shows up in the counts below.
  const std::string script = "const sets = " + Json(field_sets()).dump() +
                             "; const rounds = " + std::to_string(kRounds) + ";" + R"JS(
    (async () => {
      for (const [index, names] of sets.entries()) {
        const fields = {};
        for (const name of names) fields[name] = "isi " + name;
        const request = { url: "https://127.0.0.1/" + index, headers: {}, fields, files: [] };
        for (let round = 0; round < rounds; round += 1) {
          const echo = await window.ruvelHost.invoke("api_multipart_request", { request });
          await window.ruvelHost.invoke("report", { index, keys: Object.keys(echo) });
        }
      }
    })().finally(() => window.ruvelHost.invoke("done"));
  )JS";
  ASSERT_TRUE(page.run(script)) << "the page did not finish";
  EXPECT_EQ(page.unreadable, "");

  for (std::size_t i = 0; i < field_sets().size(); ++i) {
    const Names& expected = field_sets()[i];
    // Stops the test when calls are missing, before the loop below would index past the end.
    ASSERT_EQ(received[i].size(), static_cast<std::size_t>(kRounds)) << "set " << i;
    ASSERT_EQ(answered[i].size(), static_cast<std::size_t>(kRounds)) << "set " << i;
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(received[i][round], expected) << "fields of set " << i << ", call " << round;
      EXPECT_EQ(answered[i][round], expected) << "answer of set " << i << ", call " << round;
    }
  }
}

}  // namespace
}  // namespace ruvel::shell
