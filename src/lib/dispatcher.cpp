/*
 * Maps a command name from the page to a call that is ready to run but has not run yet.
 * prepare_command finds the table entry, whose preparer takes the arguments at once and packs them
 * into a closure marked with the place it must run. Argument problems therefore come back straight
 * away as ArgumentError, while failures of the command itself appear later in its CommandResult.
 * The caller is left to run the closure where RunsOn says.
 */
#include "lib/dispatcher.hpp"

#include "credentials/credential_commands.hpp"
#include "http/http_commands.hpp"
#include "images/image_commands.hpp"
#include "lib/arguments.hpp"
#include "lib/never_throwing.hpp"
#include "printing/printer_commands.hpp"
#include "receipt_raster/receipt_image_command.hpp"
#include "updates/update_commands.hpp"

#include <array>
#include <exception>
#include <string>
#include <utility>

namespace ruvel {
namespace {

using arguments::take_api_request;
using arguments::take_multipart_request;
using arguments::take_text;

using Preparer = PreparedCall (*)(std::string_view, const Json&);

// The length of kCommands is written out and must match its entries. A length that is too large
// compiles, but leaves entries with an empty name and a null prepare.
struct CommandEntry {
  std::string_view name;
  Preparer prepare;
};

// Every body runs inside the shared guard, wherever it runs.
PreparedCall guarded(RunsOn runs_on, std::function<CommandResult()> run) {
  // The work is moved into the closure, which must own everything it needs because it can run
  // after prepare_command has returned.
  return {runs_on, [run = std::move(run)] { return never_throwing(run); }};
}
PreparedCall on_main(std::function<CommandResult()> run) {
  return guarded(RunsOn::kMainThread, std::move(run));
}
PreparedCall as_task(std::function<CommandResult()> run) {
  return guarded(RunsOn::kTask, std::move(run));
}
// Receipts, receipt images and the cash drawer share this mark, so the caller can keep printer
// work apart from other tasks.
PreparedCall in_print_queue(std::function<CommandResult()> run) {
  return guarded(RunsOn::kPrintQueue, std::move(run));
}

// Arguments are taken in the order of the table; the first problem wins.
constexpr std::array<CommandEntry, 12> kCommands{{
    {"api_request",
     [](std::string_view name, const Json& args) {
       // The capture is evaluated now, not when the task runs. A bad argument thus throws inside
       // the try block of prepare_command and not inside the guard.
       return as_task([request = take_api_request(name, args, "request")] {
         return http::api_request(request);
       });
     }},
    {"api_multipart_request",
     [](std::string_view name, const Json& args) {
       return as_task([request = take_multipart_request(name, args, "request")] {
         return http::api_multipart_request(request);
       });
     }},
    {"fetch_image",
     [](std::string_view name, const Json& args) {
       return as_task([url = take_text(name, args, "url")] { return images::fetch_image(url); });
     }},
    {"fetch_protected_image",
     [](std::string_view name, const Json& args) {
       // Taken before the token, so a call that lacks both is told about the url.
       auto url = take_text(name, args, "url");
       auto token = take_text(name, args, "token");
       return as_task([url = std::move(url), token = std::move(token)] {
         return images::fetch_protected_image(url, token);
       });
     }},
    {"secure_get",
     [](std::string_view name, const Json& args) {
       // Credential commands are marked for the main thread, unlike the network commands above,
       // which run as tasks.
       return on_main([account = take_text(name, args, "account")] {
         return credentials::secure_get(account);
       });
     }},
    {"secure_set",
     [](std::string_view name, const Json& args) {
       auto account = take_text(name, args, "account");
       auto value = take_text(name, args, "value");
       return on_main([account = std::move(account), value = std::move(value)] {
         return credentials::secure_set(account, value);
       });
     }},
    {"secure_delete",
     [](std::string_view name, const Json& args) {
       return on_main([account = take_text(name, args, "account")] {
         return credentials::secure_delete(account);
       });
     }},
    {"list_printers",
     [](std::string_view /*name*/, const Json& /*args*/) {
       // The arguments are not looked at, so this command cannot end in an ArgumentError for a
       // missing or extra key.
       return as_task([] { return printing::list_printers(); });
     }},
    {"print_receipt",
     [](std::string_view name, const Json& args) {
       auto printer = take_text(name, args, "printer");
       auto content = take_text(name, args, "content");
       return in_print_queue([printer = std::move(printer), content = std::move(content)] {
         return printing::print_receipt(printer, content);
       });
     }},
    {"open_cash_drawer",
     [](std::string_view name, const Json& args) {
       return in_print_queue([printer = take_text(name, args, "printer")] {
         return printing::open_cash_drawer(printer);
       });
     }},
    {"print_receipt_image",
     [](std::string_view name, const Json& args) {
       auto printer = take_text(name, args, "printer");
       // The key in the call is "dataBase64", and that is the name an error text shows.
       auto data = take_text(name, args, "dataBase64");
       return in_print_queue([printer = std::move(printer), data = std::move(data)] {
         return receipt_raster::print_receipt_image(printer, data);
       });
     }},
    {"automatic_updates_supported",
     [](std::string_view /*name*/, const Json& /*args*/) {
       return on_main([] { return updates::automatic_updates_supported(); });
     }},
}};

}  // namespace

// Compares names exactly, including case, and stops at the first match.
Dispatch prepare_command(std::string_view name, const Json& args) {
  for (const auto& entry : kCommands) {
    if (entry.name != name) continue;
    try {
      return entry.prepare(name, args);
    } catch (const arguments::ArgumentProblem& problem) {
      // The text already names the command and the argument, so it is passed on unchanged.
      return ArgumentError{problem.what()};
    } catch (const std::exception& e) {
      // Other exceptions do not know the command, so its name is put in front.
      return ArgumentError{std::string(name) + ": " + e.what()};
    }
  }
  // Reached only when no name matched, since a matching entry returns from the try block or from a
  // handler.
  return UnknownCommand{};
}

}  // namespace ruvel
