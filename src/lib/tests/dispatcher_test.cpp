/*
 * Checks the command table from the outside: a name and JSON arguments go into prepare_command,
 * and the returned variant shows whether the name was unknown, an argument was refused, or a call
 * is ready with its place to run. Apart from the AppImage check, prepared calls are never run, so
 * no request is sent and nothing is printed. The argument readers are also called directly to
 * inspect the records they build. The last tests cover two separate decisions, which facility
 * operations the page may use and how device requests are answered.
 */
#include "lib/dispatcher.hpp"
#include "lib/arguments.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ruvel {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// Reduces a dispatch to text. "<accepted>" stands for every outcome but an argument error, an
// unknown command included, so a misspelt command name in the table below fails its case instead
// of passing unnoticed.
std::string argument_error(std::string_view name, const Json& args) {
  const Dispatch dispatch = prepare_command(name, args);
  if (const auto* error = std::get_if<ArgumentError>(&dispatch)) return error->message;
  return "<accepted>";
}

struct BadArgumentsCase {
  const char* command;
  const char* args;
  const char* mentions;  // the argument the text must name
};

class BadArguments : public ::testing::TestWithParam<BadArgumentsCase> {};

// The text must hold both the command and the argument, because the page gets a single message and
// has to tell from it which call went wrong and where.
TEST_P(BadArguments, AreRejectedBeforeTheBodyRunsNamingCommandAndArgument) {
  const auto& c = GetParam();
  const std::string text = argument_error(c.command, parse(c.args));
  EXPECT_NE(text, "<accepted>") << c.args;
  EXPECT_NE(text.find(c.command), std::string::npos) << text;
  EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
}

// Each row is refused for one argument. Top-level names are expected in quotes, as in 'request',
// while nested ones are searched for as bare text, with a path for map entries: a number under "a"
// in the headers must be reported as "headers.a". Null does not count as text, as the secure_set
// row shows, and the last row differs from the right key only in the case of one letter, so keys
// are matched exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        BadArgumentsCase{"api_request", "{}", "'request'"},
        BadArgumentsCase{"api_request", "null", "'request'"},
        BadArgumentsCase{"api_request", R"({"request": "https://x"})", "'request'"},
        BadArgumentsCase{"api_request", R"({"request": {"url": "https://x", "method": "GET"}})",
                         "headers"},
        BadArgumentsCase{"api_request",
                         R"({"request": {"url": "https://x", "method": 1, "headers": {}}})",
                         "method"},
        BadArgumentsCase{
            "api_request",
            R"({"request": {"url": "https://x", "method": "GET", "headers": {"a": 1}}})",
            "headers.a"},
        BadArgumentsCase{
            "api_request",
            R"({"request": {"url": "https://x", "method": "GET", "headers": [], "body": null}})",
            "headers"},
        BadArgumentsCase{
            "api_request",
            R"({"request": {"url": "https://x", "method": "GET", "headers": {}, "body": 5}})",
            "body"},
        BadArgumentsCase{"api_multipart_request",
                         R"({"request": {"url": "https://x", "headers": {}, "fields": {}}})",
                         "files"},
        BadArgumentsCase{
            "api_multipart_request",
            R"({"request": {"url": "https://x", "headers": {}, "fields": {}, "files": [{"field": "f", "name": "n", "mime": "image/png"}]}})",
            "dataBase64"},
        BadArgumentsCase{
            "api_multipart_request",
            R"({"request": {"url": "https://x", "headers": {}, "fields": {"a": null}, "files": []}})",
            "fields.a"},
        BadArgumentsCase{"fetch_image", R"({"url": 5})", "'url'"},
        BadArgumentsCase{"fetch_protected_image", R"({"url": "https://x"})", "'token'"},
        BadArgumentsCase{"secure_get", "{}", "'account'"},
        BadArgumentsCase{"secure_set", R"({"account": "session"})", "'value'"},
        BadArgumentsCase{"secure_set", R"({"account": "session", "value": null})", "'value'"},
        BadArgumentsCase{"secure_delete", R"({"account": false})", "'account'"},
        BadArgumentsCase{"print_receipt", R"({"printer": "p"})", "'content'"},
        BadArgumentsCase{"print_receipt", R"({"content": "x"})", "'printer'"},
        BadArgumentsCase{"open_cash_drawer", R"({"printer": ["p"]})", "'printer'"},
        BadArgumentsCase{"print_receipt_image", R"({"printer": "p", "database64": "x"})",
                         "'dataBase64'"}));

// The trailing space in "api_request " shows that names are not trimmed, and the capitals that
// they are not folded. Since the arguments are an empty object, these cases also show that the
// name is judged before any argument is missed.
TEST(Dispatcher, NamesAreExactAndCaseSensitive) {
  for (const char* name :
       {"API_REQUEST", "Api_request", "api_request ", "listPrinters", "", "sql:load", "exit"}) {
    EXPECT_TRUE(std::holds_alternative<UnknownCommand>(prepare_command(name, Json::object())))
        << name;
  }
}

// Every row carries the smallest arguments its command accepts, because a refused argument would
// give an ArgumentError, which has no runs_on to compare.
TEST(Dispatcher, TaskAndMainThreadCommandsAreSortedAsTheTableSays) {
  const struct {
    const char* name;
    const char* args;
    RunsOn runs_on;
  } cases[] = {
      {"api_request", R"({"request": {"url": "u", "method": "GET", "headers": {}}})",
       RunsOn::kTask},
      {"api_multipart_request",
       R"({"request": {"url": "u", "headers": {}, "fields": {}, "files": []}})", RunsOn::kTask},
      {"fetch_image", R"({"url": "u"})", RunsOn::kTask},
      {"fetch_protected_image", R"({"url": "u", "token": "t"})", RunsOn::kTask},
      {"secure_get", R"({"account": "session"})", RunsOn::kMainThread},
      {"secure_set", R"({"account": "session", "value": "v"})", RunsOn::kMainThread},
      {"secure_delete", R"({"account": "session"})", RunsOn::kMainThread},
      {"list_printers", "{}", RunsOn::kTask},
      {"print_receipt", R"({"printer": "p", "content": "c"})", RunsOn::kPrintQueue},
      {"open_cash_drawer", R"({"printer": "p"})", RunsOn::kPrintQueue},
      {"print_receipt_image", R"({"printer": "p", "dataBase64": "x"})", RunsOn::kPrintQueue},
      {"automatic_updates_supported", "{}", RunsOn::kMainThread},
  };
  for (const auto& c : cases) {
    const Dispatch dispatch = prepare_command(c.name, parse(c.args));
    // The pointer refers into the variant, so the dispatch must stay a named local for as long as
    // the call is used.
    const auto* call = std::get_if<PreparedCall>(&dispatch);
    ASSERT_NE(call, nullptr) << c.name;
    EXPECT_EQ(call->runs_on, c.runs_on) << c.name;
  }
}

// Three inputs, two meanings: a missing body and a null body both give no value, while "" gives a
// value that is empty. The difference must survive, since a request with no body is not the same
// as one with an empty body.
TEST(Arguments, MissingBodyReadsAsNullAndExtraKeysAreIgnored) {
  const ApiRequest without = arguments::take_api_request(
      "api_request",
      parse(
          R"({"request": {"url": "https://x", "method": "PATCH", "headers": {}, "extra": 1}, "more": true})"),
      "request");
  EXPECT_FALSE(without.body.has_value());
  const ApiRequest with_null = arguments::take_api_request(
      "api_request",
      parse(R"({"request": {"url": "https://x", "method": "GET", "headers": {}, "body": null}})"),
      "request");
  EXPECT_FALSE(with_null.body.has_value());
  const ApiRequest with_empty = arguments::take_api_request(
      "api_request",
      parse(R"({"request": {"url": "https://x", "method": "GET", "headers": {}, "body": ""}})"),
      "request");
  ASSERT_TRUE(with_empty.body.has_value());
  EXPECT_EQ(*with_empty.body, "");
}

// "Z" stands before "A" and "b" before "a" in the input, so a JSON type that sorts its keys would
// fail here. The number under "ignored" does no harm, because unknown keys are not checked for
// their type.
TEST(Arguments, HeadersKeepTheirOrderAndFilesTheirFields) {
  const MultipartRequest request = arguments::take_multipart_request(
      "api_multipart_request",
      parse(R"({"request": {"url": "https://x", "headers": {"Z": "1", "A": "2"},
                "fields": {"b": "1", "a": "2"},
                "files": [{"field": "payment_attachment_0", "name": "p.jpg", "mime": "image/jpeg",
                           "dataBase64": "AA==", "ignored": 3}]}})"),
      "request");
  ASSERT_EQ(request.headers.size(), 2U);
  EXPECT_EQ(request.headers[0].first, "Z");
  EXPECT_EQ(request.fields[0].first, "b");
  ASSERT_EQ(request.files.size(), 1U);
  EXPECT_EQ(request.files[0].field, "payment_attachment_0");
  EXPECT_EQ(request.files[0].dataBase64, "AA==");
}

// Only an AppImage (whose runtime names its file in APPIMAGE) updates itself.
TEST(Dispatcher, AutomaticUpdatesSupportedOnlyForAnAppImage) {
  const char* outer = std::getenv("APPIMAGE");
  // Copied into a string because setenv and unsetenv below may invalidate the pointer that getenv
  // returned.
  const std::optional<std::string> saved = outer ? std::optional<std::string>(outer) : std::nullopt;
  const struct {
    const char* appimage;
    bool supported;
  } cases[] = {{nullptr, false}, {"/opt/ruvel/ruvel-pos-desktop.AppImage", true}};
  for (const auto& c : cases) {
    if (c.appimage != nullptr) {
      setenv("APPIMAGE", c.appimage, 1);
    } else {
      unsetenv("APPIMAGE");
    }
    // The null arguments are accepted since this command takes none. The variable is set before
    // both this line and run(), so the test holds whether it is read while preparing or while
    // running.
    const Dispatch dispatch = prepare_command("automatic_updates_supported", nullptr);
    const auto* call = std::get_if<PreparedCall>(&dispatch);
    ASSERT_NE(call, nullptr);
    // Runs the body directly on the test's thread; runs_on is only advice to the caller and is not
    // enforced by the call itself.
    const CommandResult result = call->run();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), Json(c.supported)) << (c.appimage ? c.appimage : "(unset)");
  }
  // The environment is shared by the whole process, so later tests would see a leftover value. A
  // variable that was unset is removed again, not left as an empty string.
  if (saved) {
    setenv("APPIMAGE", saved->c_str(), 1);
  } else {
    unsetenv("APPIMAGE");
  }
}

}  // namespace
}  // namespace ruvel

#include "lib/access_list.hpp"
#include "lib/permission_policy.hpp"

namespace ruvel {
namespace {

// The allowed and refused names share prefixes, such as process:restart and process:exit, so a
// match on the part before the colon would not be enough. Case and a trailing space count here as
// well.
TEST(AccessList, RefusesWhatThePageMustNotReach) {
  for (const char* allowed : {"sql:execute", "window:set_fullscreen", "process:restart",
                              "updater:download_and_install", "app:version"}) {
    EXPECT_TRUE(facility_operation_allowed(allowed)) << allowed;
  }
  for (const char* refused : {"process:exit", "window:close", "window:set_position", "shell:open",
                              "fs:read", "SQL:execute", "sql:execute ", ""}) {
    EXPECT_FALSE(facility_operation_allowed(refused)) << refused;
  }
}

// The three flags are is_media, audio and video, in that order. With {true, true, true} the
// microphone is tested before the camera, so the request is denied although the camera alone would
// be allowed.
TEST(PermissionPolicy, CameraAloneIsAllowedMicrophoneNever) {
  const struct {
    DeviceRequest request;
    PermissionAnswer answer;
  } cases[] = {
      {{true, false, true}, PermissionAnswer::kAllow},
      {{true, true, false}, PermissionAnswer::kDeny},
      {{true, true, true}, PermissionAnswer::kDeny},
      {{false, false, false}, PermissionAnswer::kDefault},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_permission(c.request), c.answer);
  }
}

}  // namespace
}  // namespace ruvel
