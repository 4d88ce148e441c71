// Request plumbing shared by every route: body decoding, test-control faults
// and recording, bearer authentication, idempotency replay, one transaction
// per call, JSON envelopes and the connection drop used by the tests.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app.h"

namespace ruvel {

namespace {

// Bytes that are not valid UTF-8 are swapped for the replacement character; with the default
// handler dump would throw on them. serve uses it both for the answer and for the copy kept for
// idempotency replay.
std::string header_json_text(const json& body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Splits at '&' and then at the first '=' of each pair. "a=1&&b&k=x=y" gives a → "1", b → "" and k
// → "x=y"; the empty pair is skipped. Repeated names are all kept, since out is a multimap.
void parse_urlencoded(std::string_view body, std::multimap<std::string, std::string>& out) {
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string_view::npos) amp = body.size();
    std::string_view pair = body.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      if (eq == std::string_view::npos) {
        out.emplace(url_decode(pair), "");
      } else {
        out.emplace(url_decode(pair.substr(0, eq)), url_decode(pair.substr(eq + 1)));
      }
    }
    // Stepping past the separator also ends the loop: for "a=1" amp becomes 3, pos becomes 4, and
    // 4 <= 3 fails.
    pos = amp + 1;
  }
}

// A first header that is missing or uses another scheme does not end the search, so
// X-Authorization can still supply the token. Returns an empty string when neither header has one.
std::string bearer_of(const httplib::Request& req) {
  for (const char* name : {"Authorization", "X-Authorization"}) {
    std::string v = trim(req.get_header_value(name));
    // "bearer " is 7 characters, so a value must be longer than that to hold a token; the scheme
    // is matched in any letter case.
    if (v.size() > 7 && lower(v.substr(0, 7)) == "bearer ") return trim(v.substr(7));
  }
  return {};
}

int port_of(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
  }
  if (addr.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
  }
  // No real port is -1, so a Unix socket can never match a request in drop_connection.
  return -1;
}

// Shuts down the socket that carries this request, so that the client gets
// no answer at all. The handler runs on the connection's own thread, so the
// socket is found by its two port numbers.
void drop_connection(const httplib::Request& req) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    int fd = static_cast<int>(to_i64(std::string_view(entry->d_name), -1));
    // Leaves standard input, output and error alone, as well as entries that parse to the fallback
    // -1.
    if (fd <= 2) continue;
    sockaddr_storage peer{};
    sockaddr_storage self{};
    socklen_t plen = sizeof(peer);
    socklen_t slen = sizeof(self);
    // Fails for plain files and for the listening socket, which has no peer, so only connected
    // sockets reach the port comparison.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) continue;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &slen) != 0) continue;
    // Accepted connections share the server's local port; the client's port is what tells them
    // apart.
    if (port_of(peer) == req.remote_port && port_of(self) == req.local_port) {
      // shutdown ends the traffic but leaves the descriptor open for the library, which still owns
      // it. Closing it here would let another thread reuse the number before the library closes it
      // a second time.
      shutdown(fd, SHUT_RDWR);
      break;
    }
  }
  closedir(dir);
}

// Decides whether a repeated idempotency key belongs to the same request. Multipart bodies are
// rebuilt from their parsed parts, because the raw text holds a boundary that a client may change
// on each attempt. Fields come out sorted by name, so their order across names does not matter,
// while the order of files does.
std::string fingerprint(const httplib::Request& req, const Input& in) {
  std::string canon = req.method + "\n" + req.path + "\n";
  if (in.multipart) {
    for (const auto& [k, v] : in.form) {
      canon += "F:";
      canon += k;
      canon += "=";
      canon += v;
      canon += "\n";
    }
    for (const auto& f : in.files) {
      canon += "P:";
      canon += f.name;
      canon += ":";
      canon += f.filename;
      canon += ":";
      canon += f.content_type;
      canon += ":";
      canon += sha256_hex(f.content);
      canon += "\n";
    }
  } else {
    canon += in.raw;
  }
  return sha256_hex(canon);
}

// With an empty code, the "error" field repeats the message, so clients find both fields filled.
Reply error_reply(int status, const std::string& message, const std::string& code) {
  json body = {{"success", false}, {"status", "error"}, {"message", message}};
  body["error"] = code.empty() ? message : code;
  return {status, body, {}, {}, {}};
}

}  // namespace

bool Input::has(const std::string& name) const {
  return form.count(name) || query.count(name) || (body.is_object() && body.contains(name));
}

// The first source that has the name wins: form, then query, then JSON body. With id=5 in the form
// and id=7 in the query the result is "5". An empty value that is present still beats the
// fallback.
std::string Input::get(const std::string& name, const std::string& fallback) const {
  if (auto it = form.find(name); it != form.end()) return it->second;
  if (auto it = query.find(name); it != query.end()) return it->second;
  if (body.is_object() && body.contains(name)) return as_text(body[name]);
  return fallback;
}

// Reads the query alone, so a body field of the same name cannot take its place as it would in
// get.
std::string Input::q(const std::string& name, const std::string& fallback) const {
  if (auto it = query.find(name); it != query.end()) return it->second;
  return fallback;
}

// Returns the first part with that field name, or null. The pointer leads into files, so it holds
// only while the Input lives and that vector is unchanged.
const FilePart* Input::file(const std::string& name) const {
  for (const auto& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Reads the member opt, not the parameter, which has been moved from by then.
App::App(Options options) : opt(std::move(options)) { tc.enabled = opt.test_controls; }

// Must run before requests are served: it creates the schema, secret and seed data that they rely
// on. The directories come first because SQLite creates a missing database file but not its
// folder.
void App::open() {
  std::filesystem::create_directories(opt.data_dir);
  std::filesystem::create_directories(std::filesystem::path(opt.data_dir) / "attachments");
  std::lock_guard<std::mutex> lock(mu);
  db.open((std::filesystem::path(opt.data_dir) / "ruvel-demo.sqlite").string());
  db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;");
  create_schema(db);
  secret = db.scalar_text("SELECT value FROM meta WHERE key='secret'");
  // Generated on the first start only and then read back from meta, so the secret stays the same
  // across restarts.
  if (secret.empty()) {
    secret = random_hex(32);
    db.run("INSERT OR REPLACE INTO meta(key,value) VALUES('secret',?)", secret);
  }
  std::string seeded = db.scalar_text("SELECT value FROM meta WHERE key='seeded_products'");
  if (seeded.empty()) {
    // Seed rows and the marker are committed together, so a process that dies halfway leaves no
    // marker and the next start seeds again.
    db.exec("BEGIN");
    seed_demo(db, opt.seed_products);
    db.run("INSERT OR REPLACE INTO meta(key,value) VALUES('seeded_products',?)",
           std::to_string(db.scalar("SELECT COUNT(*) FROM products", 0)));
    db.exec("COMMIT");
  } else if (opt.seed_products > 0 && std::to_string(opt.seed_products) != seeded) {
    std::cerr << "ruvel-demo-backend: the data in " << opt.data_dir << " was seeded with " << seeded
              << " products; --seed-products applies to a new data directory\n";
  }
  // With idempotency_hours at 24, rows older than 86400 seconds are removed, and their keys count
  // as new again. The cast makes the multiplication 64-bit.
  db.run("DELETE FROM idempotency WHERE created_at < ?",
         unix_now() - static_cast<std::int64_t>(opt.idempotency_hours) * 3600);
  top_up_bank_statement_locked();
}

// Adds statement data for day offsets -1 and 0. The caller must already hold mu, as open and
// reset_to_seed do; locking it again here would deadlock.
void App::top_up_bank_statement_locked() {
  for (int d : {-1, 0}) seed_bank_statement(db, today(d));
}

// Rebuilds the data in one transaction under mu, so no request handled under that lock sees a
// half-filled database.
void App::reset_to_seed() {
  std::lock_guard<std::mutex> lock(mu);
  db.exec("BEGIN IMMEDIATE");
  // The names are collected first, and the inner block ends the query before any DROP, since
  // SQLite refuses to drop a table while a SELECT is still running on the connection.
  std::vector<std::string> tables;
  {
    auto s = db.query(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "AND name NOT IN ('meta','sessions')");
    while (s.step()) tables.push_back(s.text(0));
  }
  // meta and sessions were left out of the list, so the secret and the sessions outlive a reset.
  // The idempotency table is dropped with the rest, which frees old keys.
  for (const auto& t : tables) db.exec("DROP TABLE IF EXISTS \"" + t + "\"");
  create_schema(db);
  seed_demo(db, opt.seed_products);
  db.run("INSERT OR REPLACE INTO meta(key,value) VALUES('seeded_products',?)",
         std::to_string(db.scalar("SELECT COUNT(*) FROM products", 0)));
  top_up_bank_statement_locked();
  db.exec("COMMIT");
  // The index was built from rows that no longer exist, so it must not be used as it stands.
  product_index_valid = false;
  // Files are removed only after COMMIT, so a seeding step that throws leaves them in place. The
  // error_code overloads report a failure through ec instead of throwing, and it is ignored here.
  std::error_code ec;
  auto dir = std::filesystem::path(opt.data_dir) / "attachments";
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
}

// Passes no content reader, so serve skips the body. The library also sends HEAD requests to these
// handlers, which is why serve tests for both methods.
void App::get(httplib::Server& server, const std::string& pattern, Handler handler,
              unsigned flags) {
  server.Get(pattern, [this, handler = std::move(handler), flags](const httplib::Request& req,
                                                                  httplib::Response& res) {
    serve(req, res, handler, flags, nullptr);
  });
}

// Registers the overload that takes a content reader, so the library leaves the body for serve to
// read. A method other than these four registers nothing.
void App::write(httplib::Server& server, const std::string& method, const std::string& pattern,
                Handler handler, unsigned flags) {
  auto fn = [this, handler = std::move(handler), flags](
                const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader) { serve(req, res, handler, flags, &reader); };
  if (method == "POST") {
    server.Post(pattern, fn);
  } else if (method == "PATCH") {
    server.Patch(pattern, fn);
  } else if (method == "PUT") {
    server.Put(pattern, fn);
  } else if (method == "DELETE") {
    server.Delete(pattern, fn);
  }
}

void App::serve(const httplib::Request& req, httplib::Response& res, const Handler& handler,
                unsigned flags, const httplib::ContentReader* reader) {
  std::string host = req.get_header_value("Host");
  if (host.empty()) host = "127.0.0.1:" + std::to_string(req.local_port);
  Ctx ctx{*this, req, {}, {}, "https://" + host};
  Input& in = ctx.in;
  // The library has not read the body at this point, so params holds only what came in the URL.
  for (const auto& [k, v] : req.params) in.query.emplace(k, v);

  // The body: read here (not by the library) so that large forms pass and a
  // request without Content-Length is not waited for.
  bool has_body =
      req.has_header("Content-Length") ||
      lower(req.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
  bool whole = true;
  if (reader && has_body) {
    if (req.is_multipart_form_data()) {
      in.multipart = true;
      std::vector<FilePart> parts;
      whole = (*reader)(
          [&](const httplib::MultipartFormData& f) {
            // The library announces a part before delivering its data, so each chunk that follows
            // belongs to the last entry in parts.
            parts.push_back({f.name, f.filename, f.content_type, {}});
            return true;
          },
          [&](const char* data, size_t n) {
            if (!parts.empty()) parts.back().content.append(data, n);
            return true;
          });
      for (auto& p : parts) {
        // The filename alone separates files from fields: a part sent with an empty filename ends
        // up in form.
        if (p.filename.empty()) {
          in.form.emplace(p.name, p.content);
        } else {
          in.files.push_back(std::move(p));
        }
      }
    } else {
      whole = (*reader)([&](const char* data, size_t n) {
        in.raw.append(data, n);
        // Returning false stops the read and makes whole false, so a body that reaches 67108864
        // bytes (64 MiB) is answered with the 400 below. Multipart bodies do not pass through this
        // limit.
        return in.raw.size() < (64u << 20);
      });
      std::string ct = lower(req.get_header_value("Content-Type"));
      if (ct.find("json") != std::string::npos) {
        in.body = json::parse(in.raw, nullptr, false);
        // Malformed JSON is treated as no JSON: body becomes null, lookups in Input give their
        // fallback, and the handler still runs. The text remains in raw.
        if (in.body.is_discarded()) in.body = nullptr;
      } else if (ct.find("x-www-form-urlencoded") != std::string::npos ||
                 (ct.empty() && !in.raw.empty())) {
        parse_urlencoded(in.raw, in.form);
      }
    }
  }

  // A body broken off on the way (a lost connection mid-upload) is no request:
  // acting on its first half would store a sale with half a proof and bind the
  // idempotency key to that, refusing the client's honest retry.
  if (!whole) {
    // This return comes before recording, faults, the lock and authentication, so such a request
    // leaves no trace in the test log and uses up no fault.
    res.status = 400;
    res.set_content(error_reply(400, "Permintaan tidak lengkap.", "incomplete_body").body.dump(),
                    "application/json");
    return;
  }

  // Test controls: record the request, apply a scripted fault.
  std::int64_t record_id = 0;
  std::optional<FaultRule> fault;
  // Control routes are exempt, so a test's own setup calls neither show up in its recording nor
  // consume the fault they have just set.
  if (tc.enabled && !(flags & kControl)) {
    RecordedRequest r;
    r.time = now_text();
    r.method = req.method;
    r.path = req.path;
    r.query = json::object();
    for (const auto& [k, v] : in.query) r.query[k] = v;
    r.headers = json::object();
    for (const auto& [k, v] : req.headers) r.headers[k] = v;
    r.form = json::object();
    // A repeated field keeps its last value in the record: "a=1&a=2" is recorded as a = "2",
    // although the handler's form holds both.
    for (const auto& [k, v] : in.form) r.form[k] = v;
    r.files = json::array();
    for (const auto& f : in.files) {
      r.files.push_back({{"name", f.name},
                         {"filename", f.filename},
                         {"content_type", f.content_type},
                         {"size", f.content.size()},
                         {"sha256", sha256_hex(f.content)}});
    }
    // Only the recorded text is cut at 65536 bytes; the handler and json_body get the whole body.
    // Multipart contents are represented by the size and hash of each file.
    if (!in.multipart) r.body = in.raw.size() > 65536 ? in.raw.substr(0, 65536) : in.raw;
    r.json_body = in.body;
    record_id = tc.record(std::move(r));
    fault = tc.take(req.method, req.path);
    // Logged at once: a slow request is still running when a test reads the log.
    if (fault) tc.finish(record_id, 0, fault->mode);
  }
  // Sleeps before mu is taken, so other requests go on meanwhile.
  if (fault && fault->mode == "slow") {
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
  }
  // Ends before the handler and before any database work, so the client's retry is the first
  // attempt to have an effect.
  if (fault && fault->mode == "drop_before") {
    tc.finish(record_id, 0, "drop_before");
    drop_connection(req);
    return;
  }

  Reply reply;
  // The handler is skipped here as well, but the client gets an answer: the scripted body, or a
  // standard one when that is null.
  if (fault && fault->mode == "fail") {
    reply.status = fault->status;
    reply.body = fault->body.is_null() ? json{{"success", false},
                                              {"status", "error"},
                                              {"message", "Gangguan uji: server menjawab " +
                                                              std::to_string(fault->status) + "."},
                                              {"error", "test_fault"}}
                                       : fault->body;
  } else if (flags & kControl) {
    // Runs without mu and without a transaction. reset_to_seed takes mu and begins its own
    // transaction, so a control handler calling it would deadlock if the lock were held here.
    try {
      reply = handler(ctx);
    } catch (const ApiError& e) {
      reply = error_reply(e.status, e.message, e.code);
    } catch (const std::exception& e) {
      reply = error_reply(500, e.what(), "server_error");
    }
  } else {
    const bool writes = req.method != "GET" && req.method != "HEAD";
    // Held through authentication, replay check, handler and commit. Two simultaneous requests
    // with the same key therefore run one after the other, and the second finds the stored row.
    std::unique_lock<std::mutex> lock(mu);
    // Tells the catch blocks whether there is anything to roll back; authentication and key errors
    // are raised before BEGIN.
    bool in_tx = false;
    try {
      // "expire": the access token is treated as expired, as after its `exp`.
      if ((flags & kAuth) && fault && fault->mode == "expire")
        refuse(401, "token_expired", "token_expired");
      if (flags & kAuth) ctx.user = user_from_access_token(bearer_of(req));
      if (flags & kRefreshToken) ctx.user = user_from_refresh_token(bearer_of(req));

      std::string key = trim(req.get_header_value("Idempotency-Key"));
      std::string fp;
      bool replayed = false;
      // Keys are stored per user, so on a route that sets no user the header has no effect.
      if (writes && !key.empty() && ctx.user.id) {
        fp = fingerprint(req, in);
        auto prev = db.one(
            "SELECT fingerprint, status, response FROM idempotency WHERE user_id=? AND "
            "idem_key=?",
            ctx.user.id, key);
        if (!prev.is_null()) {
          if (prev["fingerprint"].get<std::string>() != fp) {
            refuse(422,
                   "Idempotency-Key sudah dipakai untuk permintaan lain. Buat kunci baru untuk "
                   "transaksi yang berbeda.",
                   "idempotency_key_reused");
          }
          // The stored answer is returned without running the handler, so a repeated sale is not
          // booked twice. Status and body come from the row; other headers of the first answer are
          // not kept.
          reply.status = static_cast<int>(prev["status"].get<std::int64_t>());
          reply.body = json::parse(prev["response"].get<std::string>(), nullptr, false);
          reply.headers.emplace("Idempotent-Replayed", "true");
          replayed = true;
        }
      }
      if (!replayed) {
        if (writes) {
          // Takes SQLite's write lock at once rather than at the first write, so what the handler
          // reads cannot be changed by another connection before it writes.
          db.exec("BEGIN IMMEDIATE");
          in_tx = true;
        }
        reply = handler(ctx);
        // Only successful JSON answers are kept. After a 4xx or 5xx the same key can be tried
        // again and the handler runs anew. The row joins the handler's transaction, so the work
        // and its key are stored together or not at all.
        if (writes && !key.empty() && ctx.user.id && reply.status >= 200 && reply.status < 300 &&
            reply.content_type.empty()) {
          db.run(
              "INSERT OR REPLACE INTO idempotency(user_id, idem_key, fingerprint, method, path, "
              "status, response, created_at) VALUES(?,?,?,?,?,?,?,?)",
              ctx.user.id, key, fp, req.method, req.path, reply.status,
              header_json_text(reply.body), unix_now());
        }
        if (in_tx) {
          // A handler may report failure by returning an error status instead of throwing; its
          // writes are undone in that case too.
          if (reply.status >= 400) {
            db.exec("ROLLBACK");
          } else {
            db.exec("COMMIT");
          }
          // Cleared only once the statement succeeded: if COMMIT throws, in_tx is still true and
          // the catch block rolls back.
          in_tx = false;
        }
      }
    } catch (const ApiError& e) {
      if (in_tx) db.exec("ROLLBACK");
      reply = error_reply(e.status, e.message, e.code);
    } catch (const std::exception& e) {
      if (in_tx) {
        // SQLite may have ended the transaction itself after a serious error, and ROLLBACK then
        // fails. That second error is swallowed so that the first is the one logged and returned.
        try {
          db.exec("ROLLBACK");
        } catch (const std::exception&) {
        }
      }
      std::cerr << "ruvel-demo-backend: " << req.method << " " << req.path << ": " << e.what()
                << "\n";
      reply = error_reply(500, std::string("Terjadi kesalahan pada server: ") + e.what(),
                          "server_error");
    }
  }

  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k, v);
  // A set content_type marks a non-JSON answer, sent from raw as is; without it body is
  // serialized.
  if (!reply.content_type.empty()) {
    res.set_content(reply.raw, reply.content_type.c_str());
  } else {
    res.set_header("Cache-Control", "no-store");
    res.set_content(header_json_text(reply.body), "application/json; charset=utf-8");
  }
  // "fail_after": the work is done and committed, but the client hears a failure.
  if (fault && fault->mode == "fail_after") {
    // Replaces status and content but leaves the stored idempotency row alone. If the work
    // succeeded under a key, a retry with that key gets the real answer as a replay.
    res.status = fault->status;
    res.set_content(
        header_json_text(fault->body.is_null()
                             ? json{{"success", false},
                                    {"status", "error"},
                                    {"message", "Gangguan uji: server menjawab " +
                                                    std::to_string(fault->status) + "."},
                                    {"error", "test_fault"}}
                             : fault->body),
        "application/json; charset=utf-8");
  }
  // "slow_after": the work is done and committed; the answer comes late.
  if (fault && fault->mode == "slow_after") {
    // mu was released at the end of the block above, so this wait holds up only its own client.
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
  }
  // Zero means nothing was recorded. For a faulted request this updates the early entry, which had
  // status 0, with the status the client was meant to get.
  if (record_id) {
    tc.finish(record_id, fault && fault->mode == "fail_after" ? fault->status : reply.status,
              fault ? fault->mode : "");
  }
  // The library sends the response after serve returns, so shutting the socket here loses the
  // answer while committed work stays.
  if (fault && fault->mode == "drop") drop_connection(req);
}

// The library takes the first pattern that matches in order of registration, so the ".*" routes
// must stay last; a route added after them would never be reached.
void App::install_routes(httplib::Server& server) {
  // Browsers hide most response headers from scripts of another origin; exposing this one lets a
  // web client see that an answer was replayed.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                              {"Access-Control-Expose-Headers", "Idempotent-Replayed"}});
  server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers",
                   "Accept, Authorization, X-Authorization, Content-Type, Idempotency-Key, "
                   "X-App-Secret, X-Device-ID, Cache-Control, Pragma");
    res.set_header("Access-Control-Max-Age", "600");
  });
  routes_auth(*this, server);
  routes_config(*this, server);
  routes_customers(*this, server);
  routes_products(*this, server);
  routes_pos_sales(*this, server);
  routes_bank(*this, server);
  routes_sales_history(*this, server);
  routes_register(*this, server);
  routes_expenses(*this, server);
  routes_media(*this, server);
  // Without the option these paths are not registered and fall through to the 404 below.
  if (opt.test_controls) routes_test_controls(*this, server);

  // Unknown paths: a JSON 404 (the body is not waited for).
  auto not_found = [](Ctx& ctx) -> Reply {
    // refuse throws, so no Reply is returned here; serve catches the error and turns it into the
    // JSON envelope.
    refuse(404, "Alamat " + ctx.req.path + " tidak ditemukan.", "not_found");
  };
  for (const char* m : {"POST", "PATCH", "PUT", "DELETE"})
    write(server, m, ".*", not_found, kPublic);
  get(server, ".*", not_found, kPublic);
}

}  // namespace ruvel
