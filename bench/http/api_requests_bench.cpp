// Wall time of 100 sequential and 100 concurrent "api_request" calls to a loopback HTTPS
// server, and the longest gap of a 1 ms main-loop timer while they run: the calls are
// tasks on other threads, so the window's loop must keep ticking.
#include "http/http_commands.hpp"
#include "https_test_server.hpp"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCalls = 100;

struct LoopProbe {
  GMainLoop* loop = nullptr;
  Clock::time_point last_tick;
  Clock::duration longest_gap{};
  std::atomic<bool> work_done{false};
};

gboolean on_tick(gpointer data) {
  auto* probe = static_cast<LoopProbe*>(data);
  const auto now = Clock::now();
  probe->longest_gap = std::max(probe->longest_gap, now - probe->last_tick);
  probe->last_tick = now;
  if (probe->work_done) {
    g_main_loop_quit(probe->loop);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

struct Figures {
  double wall_ms = 0;
  double longest_stall_ms = 0;
  int failures = 0;
};

// Runs `work` off the main thread while the main loop ticks every millisecond.
Figures measure(const std::function<int()>& work) {
  LoopProbe probe;
  probe.loop = g_main_loop_new(nullptr, FALSE);
  Figures figures;
  const auto start = Clock::now();
  probe.last_tick = start;
  std::thread worker([&] {
    figures.failures = work();
    figures.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    probe.work_done = true;
  });
  g_timeout_add(1, on_tick, &probe);
  g_main_loop_run(probe.loop);
  worker.join();
  g_main_loop_unref(probe.loop);
  figures.longest_stall_ms = std::chrono::duration<double, std::milli>(probe.longest_gap).count();
  return figures;
}

int call_once(const std::string& url) {
  const auto result = ruvel::http::api_request({url, "GET", {{"Accept", "application/json"}}, {}});
  return result.ok() && result.value()["status"] == 200 ? 0 : 1;
}

void print(const char* name, const Figures& figures) {
  std::printf("%-28s wall %8.1f ms  (%.2f ms/call)  longest main-loop gap %6.2f ms  failures %d\n",
              name, figures.wall_ms, figures.wall_ms / kCalls, figures.longest_stall_ms,
              figures.failures);
}

}  // namespace

int main() {
  std::string why;
  const auto server = ruvel::testing::HttpsTestServer::start(
      ruvel::testing::HttpsTestServer::Certificate::kTrusted, why);
  if (!server) {
    std::fprintf(stderr, "no loopback HTTPS server: %s\n", why.c_str());
    return 1;
  }
  const std::string url = server->url("/echo");
  call_once(url);  // warm up library initialisation and the certificate store

  print("100 sequential api_request", measure([&] {
          int failures = 0;
          for (int i = 0; i < kCalls; ++i) {
            failures += call_once(url);
          }
          return failures;
        }));
  print("100 concurrent api_request", measure([&] {
          std::atomic<int> failures{0};
          std::vector<std::thread> calls;
          calls.reserve(kCalls);
          for (int i = 0; i < kCalls; ++i) {
            calls.emplace_back([&] { failures += call_once(url); });
          }
          for (auto& call : calls) {
            call.join();
          }
          return failures.load();
        }));
  return 0;
}
