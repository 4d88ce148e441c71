// Demo backend throughput on loopback. Prints requests per second of product
// search and of sale submission, each also as a ratio to the health check
// measured in the same run (the floor), and the start-up time with 20 000
// products. Bounded: a fixed time per measurement, about 15 s in all.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

using ruvel::test::Api;
using ruvel::test::Backend;
using ruvel::test::json;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Runs `threads` workers, each with its own signed-in connection, for `secs`
// seconds; returns completed requests per second (failures are counted apart).
template <class Fn>
double measure(const Backend& b, const Api& signed_in, int threads, double secs, Fn fn,
               int* failures) {
  // The counters are atomic because the workers raise them at the same time. They are read only
  // after the pool has been joined.
  std::atomic<long> done{0};
  std::atomic<long> failed{0};
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  auto start = Clock::now();
  for (int t = 0; t < threads; ++t) {
    // The worker number t is copied because the loop changes it while threads are starting.
    // Everything else is captured by reference, which holds because measure() joins the workers
    // before its locals go away.
    pool.emplace_back([&, t]() {
      Api api(b);
      // The tokens come from the caller's signed-in Api, so no worker logs in, while a separate
      // Api gives each worker its own client.
      api.token = signed_in.token;
      api.access = signed_in.access;
      long i = 0;
      // The time is checked only between calls, so a call under way at the deadline is finished
      // and counted. Building the Api also falls inside the window, since start is taken before
      // the threads exist.
      while (seconds_since(start) < secs) {
        if (fn(api, t, i++)) {
          ++done;
        } else {
          ++failed;
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  if (failures) *failures = static_cast<int>(failed.load());
  // Divides by the time really elapsed, not by secs, because the last calls run past the deadline:
  // 5000 calls finished after 2.5 s give 2000 per second, even if secs was 2.
  return static_cast<double>(done.load()) / seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  double secs = 2.0;
  int products = 20000;
  int threads = 2;
  // Options come as name and value pairs. The bound i + 1 < argc drops a last name that has no
  // value, so "--seconds 5 --threads" sets secs to 5 and leaves threads at 2. An unknown name is
  // skipped together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--seconds") secs = std::strtod(argv[i + 1], nullptr);
    if (a == "--products") products = static_cast<int>(std::strtol(argv[i + 1], nullptr, 10));
    if (a == "--threads") threads = static_cast<int>(std::strtol(argv[i + 1], nullptr, 10));
  }
  if (ruvel::test::ca_dir().empty()) {
    std::fprintf(stderr, "bench: no test certificate (set RUVEL_TEST_CA_DIR or install openssl)\n");
    return 1;
  }

  // Start-up: the demo shop, then a new data directory seeded with N products.
  auto t0 = Clock::now();
  { Backend small({"--test-controls"}); }
  double start_demo = seconds_since(t0);
  t0 = Clock::now();
  // The inner scope has already closed, so the first backend is destroyed before this one is
  // built. This one stays alive for all the measurements below.
  Backend b({"--test-controls", "--seed-products", std::to_string(products)});
  double start_big = seconds_since(t0);
  if (!b.running()) {
    std::fprintf(stderr, "bench: %s\n", b.error().c_str());
    return 1;
  }

  Api api(b);
  if (api.login("kasir", "kasir123", "bench-device").status != 200) {
    std::fprintf(stderr, "bench: sign-in failed\n");
    return 1;
  }
  api.post_form("/go-api/pos/register/open", "cash_in_hand=0&opening_cash=0&note=bench",
                "bench-open");

  t0 = Clock::now();
  auto catalogue = api.get("/go-api/pos/desktop/products?warehouse_id=1");
  double catalogue_ms = seconds_since(t0) * 1000;
  // A reply that is not an array is reported as 0 rows and does not stop the run.
  size_t rows = catalogue.body.is_array() ? catalogue.body.size() : 0;

  // A stocked product with plenty of stock for the sales.
  json product = ruvel::test::find_stocked_product(api, 1);
  const auto pid = product["id"].get<std::int64_t>();
  // Each sale below takes one unit, so the stock is raised far beyond what a run can sell; at 1000
  // sales per second for 2 s only 2000 units go.
  api.control("POST", "/__test/stock",
              {{"product_id", pid}, {"warehouse_id", 1}, {"quantity", 1e9}});
  // Fetched again after the stock change, so the sale line and the price come from the same fresh
  // reply.
  product = ruvel::test::product_detail(api, pid);
  const auto price = product["unit_price"].get<std::int64_t>();
  const json lines = json::array({ruvel::test::sale_line(product, 1)});
  // The amount is the price of one unit because the line above has quantity 1; change one and the
  // other must follow.
  const json pays = json::array({{{"paid_by", "cash"},
                                  {"amount", price},
                                  {"payment_note", ""},
                                  {"balance_amount", 0},
                                  {"bank_mutation_token", ""},
                                  {"bank_mutation_bypass", "0"},
                                  {"bank_mutation_bypass_reason", ""}}});
  // Built once outside the timed loop, so encoding the form does not weigh on the sales figure.
  // Every sale posts this same body.
  const std::string sale_body = ruvel::test::sale_form(lines, pays);
  // The terms are pasted into the query string as they are, so spaces are already written as "+".
  const std::vector<std::string> terms = {"indomie+goreng", "aqua", "kopi+sachet", "susu+coklat",
                                          "sabun",          "teh",  "edisi+7",     "minyak+goreng"};
  const std::string barcode = product["code"].get<std::string>();

  int fail_floor = 0;
  int fail_search = 0;
  int fail_barcode = 0;
  int fail_sale = 0;
  double floor = measure(
      b, api, threads, secs,
      [](Api& a, int, long) { return a.get("/go-api/health").status == 200; }, &fail_floor);
  double search = measure(
      b, api, threads, secs,
      [&](Api& a, int, long i) {
        // Each worker counts i from 0 and cycles through the terms: with 8 terms, i = 9 picks
        // index 1, "aqua".
        auto r = a.get("/go-api/pos/products?term=" + terms[static_cast<size_t>(i) % terms.size()] +
                       "&catg=0&limit=10&warehouse_id=1&customer_id=1");
        return r.status == 200 && r.body.is_array();
      },
      &fail_search);
  double by_barcode = measure(
      b, api, threads, secs,
      [&](Api& a, int, long) {
        auto r = a.get("/go-api/pos/products?term=" + barcode + "&catg=0&limit=10&warehouse_id=1");
        // Stricter than the name search, which accepts any array, even an empty one: a barcode
        // must give exactly one row.
        return r.status == 200 && r.body.size() == 1;
      },
      &fail_barcode);
  double sales = measure(
      b, api, threads, secs,
      [&](Api& a, int t, long i) {
        // i starts again at 0 in each worker, so t is needed to keep the keys distinct: the first
        // sales of two workers end in "-0-0" and "-1-0".
        auto r = a.post_form("/go-api/pos/sales", sale_body,
                             "desktop-sale-bench-" + std::to_string(t) + "-" + std::to_string(i));
        return r.status == 200;
      },
      &fail_sale);

  std::printf(
      "ruvel-demo-backend on loopback (HTTPS, keep-alive, %d client threads, %.1f s each)\n",
      threads, secs);
  std::printf("  start-up, demo shop (new data):            %7.0f ms\n", start_demo * 1000);
  std::printf("  start-up, %d products (new data):       %7.0f ms\n", products, start_big * 1000);
  std::printf("  desktop catalogue, %zu rows:              %7.0f ms\n", rows, catalogue_ms);
  std::printf("  floor: health check                        %7.0f req/s\n", floor);
  std::printf("  product search by name (%d products):   %7.0f req/s  (%.2f x floor)\n", products,
              search, search / floor);
  std::printf("  product search by barcode:                 %7.0f req/s  (%.2f x floor)\n",
              by_barcode, by_barcode / floor);
  std::printf("  sale submission (1 line, cash):            %7.0f req/s  (%.2f x floor)\n", sales,
              sales / floor);
  // Failed calls are left out of the rates above, so they are shown separately, and a single one
  // makes the exit status 1.
  if (fail_floor + fail_search + fail_barcode + fail_sale > 0) {
    std::printf("  failed requests: health %d, search %d, barcode %d, sale %d\n", fail_floor,
                fail_search, fail_barcode, fail_sale);
    return 1;
  }
  return 0;
}
