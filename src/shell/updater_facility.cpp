/*
 * Answers the page's updater commands: look for an update, install the one found, or forget it.
 * run_updater picks the branch by operation name; check and download_and_install hand their slow
 * work to run_on_worker and reply from its second callback. They share state.held_update: a check
 * that finds an update fills it, an install needs it filled, and a release empties it. The page
 * therefore has to check before it can install.
 */
#include "shell/updater_facility.hpp"

#include <chrono>
#include <memory>

namespace ruvel::shell {
namespace {

constexpr std::int64_t kDefaultCheckTimeoutMs = 20000;

Json offer_json(const updates::UpdateOffer& offer) {
  Json out = Json::object();
  out["currentVersion"] = offer.current_version;
  out["version"] = offer.version;
  out["date"] = offer.date;
  out["body"] = offer.notes;
  return out;
}

void check(AppState& state, const Json& args, const ReplyHandle& reply) {
  std::int64_t timeout_ms = kDefaultCheckTimeoutMs;
  if (args.is_object() && args.contains("timeoutMs") && args["timeoutMs"].is_number()) {
    // Zero and negative values become 1 ms: -5 gives 1, while 3000 stays 3000. A missing or
    // non-numeric timeout keeps the default.
    timeout_ms = std::max<std::int64_t>(1, args["timeoutMs"].get<std::int64_t>());
  }
  // The first callback writes the outcome and the second reads it; shared ownership keeps it alive
  // for both.
  auto outcome = std::make_shared<updates::CheckOutcome>();
  run_on_worker(
      [outcome, timeout_ms] {
        *outcome = updates::check_for_update(updates::default_updater_settings(),
                                             std::chrono::milliseconds(timeout_ms));
        // Success here means only that the check ran. A failed check travels in outcome->error,
        // which the second callback tests.
        return CommandResult::success(nullptr);
      },
      [&state, outcome, reply](const CommandResult& /*done*/) {
        if (!outcome->error.empty()) {
          reply->fail(outcome->error);
          return;
        }
        // Assigned even when nothing was found, so an older offer cannot be installed after a
        // check that found none. A failed check has returned above and leaves the older offer
        // held.
        state.held_update = outcome->offer;
        reply->succeed(outcome->offer ? offer_json(*outcome->offer) : Json(nullptr));
      });
}

Json progress_json(const updates::DownloadProgress& progress) {
  Json out = Json::object();
  switch (progress.kind) {
    case updates::DownloadProgress::Kind::kStarted:
      out["event"] = "Started";
      out["contentLength"] =
          progress.content_length ? Json(*progress.content_length) : Json(nullptr);
      break;
    case updates::DownloadProgress::Kind::kProgress:
      out["event"] = "Progress";
      out["chunkLength"] = progress.chunk_length;
      break;
    case updates::DownloadProgress::Kind::kFinished:
      out["event"] = "Finished";
      break;
  }
  return out;
}

void download_and_install(AppState& state, const ReplyHandle& reply) {
  if (!state.held_update) {
    reply->fail("Tidak ada pembaruan yang siap dipasang");
    return;
  }
  if (state.update_installing) {
    reply->fail("Pembaruan sedang dipasang");
    return;
  }
  // Set before the work is handed over and cleared in the second callback on success and failure
  // alike, so a second request in between is refused.
  state.update_installing = true;
  // A copy, because a release or another check may change held_update while this offer is being
  // installed.
  const updates::UpdateOffer offer = *state.held_update;
  AppState* app = &state;
  run_on_worker(
      [offer, app] {
        const std::string error = updates::download_and_install(
            updates::default_updater_settings(), offer,
            [app](const updates::DownloadProgress& progress) {
              Json event = progress_json(progress);
              // The event is captured by value, as the local one ends with this progress call.
              run_on_main([app, event] { emit_to_page(*app, "updater-progress", event); });
            });
        return error.empty() ? CommandResult::success(nullptr) : CommandResult::failure(error);
      },
      [&state, reply](const CommandResult& result) {
        state.update_installing = false;
        reply->answer(result);
      });
}

}  // namespace

void run_updater(AppState& state, const std::string& operation, const Json& args,
                 const ReplyHandle& reply) {
  if (operation == "updater:check") {
    check(state, args, reply);
  } else if (operation == "updater:download_and_install") {
    download_and_install(state, reply);
  } else if (operation == "updater:release") {
    // Succeeds with nothing held too. An install already under way goes on with its own copy.
    state.held_update.reset();
    reply->succeed(nullptr);
  } else {
    reply->fail("Operasi " + operation + " tidak diizinkan");
  }
}

}  // namespace ruvel::shell
