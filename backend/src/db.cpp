/*
 * Runs SQL on one SQLite connection and reports failed calls as DbError. A statement is prepared
 * on construction, takes values by position from 1, is stepped, and is then read by column from 0.
 * Statements only borrow the connection, so it must stay open while they are in use.
 */
#include "db.h"

#include <cmath>

namespace ruvel {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    fail(db, "prepare failed for [" + std::string(sql.substr(0, 80)) + "]");
  }
}

Stmt::~Stmt() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// The source gives up its pointer, so the statement is finalized once.
Stmt::Stmt(Stmt&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Stmt& Stmt::bind_i64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind_dbl(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone before the
  // step.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

Stmt& Stmt::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind(int index, const nlohmann::json& value) {
  if (value.is_null()) return bind(index, nullptr);
  // Integers are tested before is_number, which is true for them too and would bind them as
  // doubles. Arrays and objects fall through to the end and are stored as JSON text.
  if (value.is_number_integer()) return bind_i64(index, value.get<std::int64_t>());
  if (value.is_number()) return bind_dbl(index, value.get<double>());
  if (value.is_boolean()) return bind_i64(index, value.get<bool>() ? 1 : 0);
  if (value.is_string()) return bind(index, value.get_ref<const std::string&>());
  return bind(index, value.dump());
}

bool Stmt::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

void Stmt::run() {
  while (step()) {
  }
}

void Stmt::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the old bindings; clearing them makes a parameter that is not bound again
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Stmt::i64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Stmt::dbl(int col) const { return sqlite3_column_double(stmt_, col); }
std::string Stmt::text(int col) const {
  const auto* p = sqlite3_column_text(stmt_, col);
  if (!p) return {};
  // The length is asked for after the text, since the conversion to text can change it. Using it
  // keeps embedded zero bytes.
  return {reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col))};
}
bool Stmt::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
int Stmt::columns() const { return sqlite3_column_count(stmt_); }

nlohmann::json Stmt::row() const {
  nlohmann::json out = nlohmann::json::object();
  const int n = columns();
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        out[name] = i64(i);
        break;
      case SQLITE_FLOAT: {
        double d = dbl(i);
        // A whole number becomes an integer: 3.0 gives 3, while 2.5 stays a double. Below 9e15,
        // which is under 2^53, doubles hold integers exactly.
        if (std::floor(d) == d && std::fabs(d) < 9e15) {
          out[name] = static_cast<std::int64_t>(d);
        } else {
          out[name] = d;
        }
        break;
      }
      case SQLITE_NULL:
        out[name] = nullptr;
        break;
      default:
        out[name] = text(i);
    }
  }
  return out;
}

Db::~Db() { close(); }

void Db::open(const std::string& path) {
  close();
  if (sqlite3_open_v2(path.c_str(), &handle_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite normally leaves a handle even when opening fails; it supplies the message here and is
    // released by the next close.
    fail(handle_, "open " + path);
  }
  sqlite3_busy_timeout(handle_, 5000);
}

void Db::close() {
  if (handle_) {
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
  }
}

void Db::exec(std::string_view sql) {
  char* err = nullptr;
  // sqlite3_exec needs a terminated string, which a string_view does not promise.
  std::string s(sql);
  if (sqlite3_exec(handle_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown";
    sqlite3_free(err);
    throw DbError("exec failed: " + msg + " in [" + s.substr(0, 80) + "]");
  }
}

std::int64_t Db::last_id() const { return sqlite3_last_insert_rowid(handle_); }
int Db::changes() const { return sqlite3_changes(handle_); }

}  // namespace ruvel
