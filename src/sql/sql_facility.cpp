/*
 * Runs the page's SQL on SQLite files in one directory and turns the results into JSON. load,
 * execute and select all go through open, which returns a cached connection or else validates the
 * name, opens and checks the file, replaces it if damaged, and restricts the connection before
 * caching it. execute and select then pass the query to run, which prepares, binds and steps one
 * statement after another. The authorizer leaves its reason in the thread-local refusal, where
 * statement_error finds it, so both have to run on the same thread.
 */
#include "sql/sql_facility.hpp"

#include "lib/app_config.hpp"

#include <glib.h>
#include <sqlite3.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace ruvel::sql {
namespace {

constexpr std::string_view kPrefix = "sqlite:";
constexpr int kBusyTimeoutMs = 5000;

// Only plain file names: the page must not be able to reach other paths.
std::optional<std::string> file_name_of(const std::string& db) {
  // "sqlite:t.db" passes and leaves "t.db"; a bare "t.db" has no prefix and is refused.
  if (db.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  std::string name = db.substr(kPrefix.size());
  // With no slash allowed, "." and ".." are the names left that mean directories. A zero byte
  // would cut the path short once it is passed on as a C string.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return name;
}

// Why the authorizer last refused something on this thread (the facility runs on one).
thread_local std::string refusal;

// The page's statements stay inside their own file: no other database files (ATTACH,
// VACUUM INTO), no directories for temporary files, no native extensions.
int authorize(void* /*unused*/, int action, const char* first, const char* second,
              const char* /*database*/, const char* /*trigger*/) {
  // SQLite passes null for arguments an action does not use, and a string_view must not be built
  // from null. ATTACH still looks at first itself, because there null and empty mean different
  // things.
  const std::string_view a = first != nullptr ? first : "";
  const std::string_view b = second != nullptr ? second : "";
  switch (action) {
    case SQLITE_ATTACH:
      // A plain VACUUM attaches a temporary database named by the literal ''. A name that
      // is not a literal (a parameter, an expression) arrives as null and is refused too.
      if (first != nullptr && a.empty()) return SQLITE_OK;
      refusal = "statement refused: ATTACH and VACUUM INTO may not reach another file";
      if (!a.empty()) refusal += " (" + std::string(a) + ")";
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (a == "temp_store_directory" || a == "data_store_directory") {
        refusal = "statement refused: PRAGMA " + std::string(a) + " is not allowed";
        return SQLITE_DENY;
      }
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      // For this action SQLite passes the function's name as the second argument, not the first.
      if (b == "load_extension") {
        refusal = "statement refused: loading extensions is not allowed";
        return SQLITE_DENY;
      }
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

// The error of a failed statement: the refusal's own text when the authorizer said no.
std::string statement_error(sqlite3* db) {
  // SQLite's own message for a denial is generic, so the recorded reason goes first. It is up to
  // date because run clears it before each statement.
  if (!refusal.empty()) return refusal;
  return sqlite3_errmsg(db);
}

// Owns one prepared statement, so the early returns in run cannot leak it. Copying is disabled
// because two owners would finalize the same handle twice. sqlite3_finalize accepts null, which
// covers a failed prepare and blank text.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(handle); }
};

// "$3" → index 2 of the list; an unnamed "?" takes its own position.
std::optional<std::size_t> value_index(sqlite3_stmt* statement, int parameter) {
  const char* name = sqlite3_bind_parameter_name(statement, parameter);
  // SQLite counts parameters from 1 and the list from 0, so the second plain "?" takes index 1.
  if (name == nullptr) return static_cast<std::size_t>(parameter - 1);
  // The values come as a list without names, so ":name" and "@name" have nothing to refer to.
  if (name[0] != '$' && name[0] != '?') return std::nullopt;
  char* end = nullptr;
  const unsigned long number = std::strtoul(name + 1, &end, 10);
  // "$12" gives index 11. "$abc" has no digits, "$3x" has something after them, and "$0" would
  // wrap around when 1 is subtracted, so all three are refused.
  if (end == name + 1 || *end != '\0' || number == 0) return std::nullopt;
  return static_cast<std::size_t>(number - 1);
}

int bind_value(sqlite3_stmt* statement, int parameter, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return sqlite3_bind_null(statement, parameter);
    case Json::value_t::boolean:
      // SQLite has no boolean type: true is stored as 1 and reads back as a number.
      return sqlite3_bind_int(statement, parameter, value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return sqlite3_bind_int64(statement, parameter, value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return sqlite3_bind_int64(statement, parameter,
                                static_cast<sqlite3_int64>(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return sqlite3_bind_double(statement, parameter, value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // The length is given in bytes, so text holding a zero byte is bound whole.
      return sqlite3_bind_text64(statement, parameter, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    // Lists and objects are stored as their JSON text, so [1,2] becomes the string "[1,2]".
    // SQLITE_TRANSIENT makes SQLite copy it, which is essential here because the local string is
    // gone on return.
    default: {
      const std::string text = value.dump();
      return sqlite3_bind_text64(statement, parameter, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
}

std::optional<std::string> bind_all(sqlite3* db, sqlite3_stmt* statement, const Json& values) {
  const int count = sqlite3_bind_parameter_count(statement);
  // Walks SQLite's parameters, which are numbered by first appearance, not by the digits in their
  // names. In "VALUES ($2, $1)" parameter 1 is named "$2" and takes the second value. Values that
  // no parameter refers to are ignored.
  for (int parameter = 1; parameter <= count; ++parameter) {
    const auto index = value_index(statement, parameter);
    if (!index) {
      // The name cannot be null here, since value_index gives every unnamed parameter an index.
      return std::string("unsupported parameter ") +
             sqlite3_bind_parameter_name(statement, parameter);
    }
    // A value that is missing binds as NULL: with two values, $3 becomes NULL rather than an
    // error.
    const Json& value = *index < values.size() ? values[*index] : Json(nullptr);
    if (bind_value(statement, parameter, value) != SQLITE_OK) return sqlite3_errmsg(db);
  }
  return std::nullopt;
}

Json column_value(sqlite3_stmt* statement, int column) {
  // The type is asked before the value is read, because reading a column as another type may
  // convert it and make the type meaningless.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // Built from the byte count, so text with a zero byte inside is not cut off there. The copy
      // is needed because the next step invalidates SQLite's buffer.
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      Json out = Json::array();
      // A blob becomes a list of numbers from 0 to 255. For an empty blob SQLite returns a null
      // pointer, which the loop does not touch as the size is 0.
      for (int i = 0; i < size; ++i) out.push_back(bytes[i]);
      return out;
    }
    default:
      return nullptr;
  }
}

// Runs every statement of `query` in turn; `on_row` sees the rows of each.
template <typename OnRow>
std::optional<std::string> run(sqlite3* db, const std::string& query, const Json& values,
                               OnRow&& on_row) {
  // Null stands for an empty list, so callers without parameters may pass it.
  if (!values.is_null() && !values.is_array()) return std::string("values must be a list");
  const Json list = values.is_array() ? values : Json::array();
  const char* rest = query.c_str();
  // Each statement is bound from the same whole list, so $1 means the same value throughout the
  // query. There is no transaction around the loop: when a later statement fails, the earlier ones
  // keep their effect unless the query opened a transaction itself.
  while (rest != nullptr && *rest != '\0') {
    Statement statement;
    const char* tail = nullptr;
    // A reason left by an earlier refusal would otherwise be reported for an unrelated error.
    refusal.clear();
    if (sqlite3_prepare_v2(db, rest, -1, &statement.handle, &tail) != SQLITE_OK) {
      return statement_error(db);
    }
    // Moves on before the blank check below; otherwise a trailing comment would be prepared again
    // without end.
    rest = tail;
    if (statement.handle == nullptr) continue;  // blank or comment only
    if (auto error = bind_all(db, statement.handle, list)) return error;
    for (;;) {
      const int step = sqlite3_step(statement.handle);
      if (step == SQLITE_DONE) break;
      // A refusal can surface here as well as at prepare, because VACUUM attaches its target only
      // while it runs.
      if (step != SQLITE_ROW) return statement_error(db);
      on_row(statement.handle);
    }
  }
  return std::nullopt;
}

// kBusy is kept apart from kDamaged so that a file merely locked by another connection is
// reported, not renamed.
enum class FileState { kSound, kDamaged, kBusy };

// A quick page-level check: a file that is not a database, or whose pages are damaged,
// fails here rather than in the middle of a sale.
FileState check_file(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int status = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  bool sound = false;
  if (status == SQLITE_OK) {
    status = sqlite3_step(statement);
    if (status == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      // A sound file gives exactly one row, "ok"; a damaged one gives rows describing the
      // problems. The second step confirms that no further row follows.
      sound = text != nullptr && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
      status = sqlite3_step(statement);
      sound = sound && status == SQLITE_DONE;
    }
  }
  sqlite3_finalize(statement);
  // Extended codes carry the primary code in their low byte: 261 (SQLITE_BUSY_RECOVERY) & 0xff is
  // 5, SQLITE_BUSY. Comparing the full code would mistake such a locked file for a damaged one.
  const int primary = status & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return FileState::kBusy;
  return sound ? FileState::kSound : FileState::kDamaged;
}

// Renames the file and its journals with one time-stamped suffix; answers the new file name.
std::optional<std::string> move_aside(const std::filesystem::path& path) {
  std::error_code error;
  // With no file there is nothing to keep, so the caller reports the open error instead of
  // retrying.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  GDateTime* now = g_date_time_new_now_local();
  gchar* stamp = g_date_time_format(now, "%Y%m%d-%H%M%S");
  const std::string suffix = std::string(".damaged-") + stamp;
  g_free(stamp);
  g_date_time_unref(now);
  auto target = path;
  target += suffix;
  std::filesystem::rename(path, target, error);
  if (error) return std::nullopt;
  // SQLite finds these files by the database's name. A journal left behind would be taken for the
  // new file's own, and the damaged copy would lose changes still held in it. Failures are ignored
  // because the main file has already moved.
  for (const char* journal : {"-wal", "-shm", "-journal"}) {
    auto from = path;
    from += journal;
    auto to = target;
    to += journal;
    std::error_code ignored;
    if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
  }
  return target.filename().string();
}

}  // namespace

SqlFacility::Handle SqlFacility::open_file(const std::filesystem::path& path, std::string& error) {
  sqlite3* raw = nullptr;
  const int status = sqlite3_open_v2(path.string().c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Takes ownership before the status is tested, because SQLite usually returns a handle even when
  // opening fails, and that one must be closed too. The error text is copied out before the handle
  // goes.
  Handle handle(raw);
  if (status != SQLITE_OK) {
    error = raw != nullptr ? sqlite3_errmsg(raw) : "cannot open " + path.string();
    return nullptr;
  }
  // A locked file is retried for up to 5 seconds before SQLite reports it as busy.
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_extended_result_codes(raw, 1);
  return handle;
}

void SqlFacility::Closer::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

SqlFacility::SqlFacility(std::filesystem::path directory) : directory_(std::move(directory)) {}

SqlFacility::~SqlFacility() = default;

sqlite3* SqlFacility::open(const std::string& db, std::string& error) {
  // Keyed by the full name, prefix included. A cached connection is not checked again until it has
  // been closed and reopened.
  if (auto found = open_.find(db); found != open_.end()) return found->second.get();
  const auto name = file_name_of(db);
  if (!name) {
    error = "invalid database name: " + db;
    return nullptr;
  }
  std::error_code fs_error;
  std::filesystem::create_directories(directory_, fs_error);
  if (fs_error) {
    error = "cannot create " + directory_.string() + ": " + fs_error.message();
    return nullptr;
  }
  const auto path = directory_ / *name;
  Handle handle = open_file(path, error);
  // A file that cannot be opened at all is treated like a damaged one; move_aside then finds out
  // whether there is a file to replace.
  const FileState state = handle != nullptr ? check_file(handle.get()) : FileState::kDamaged;
  // Nothing is cached on this path, so the next call tries the file afresh.
  if (state == FileState::kBusy) {
    error = "database is locked: " + *name;
    return nullptr;
  }
  if (state == FileState::kDamaged) {
    // A damaged or unreadable file must not stop the till: it is kept beside a new one.
    handle.reset();
    // The connection is closed before the rename, so it cannot go on using the file or its
    // journals under the old names.
    auto moved = move_aside(path);
    if (!moved) {
      // Empty when the file opened but failed its check; otherwise the more precise text from
      // open_file is kept.
      if (error.empty()) error = "cannot open " + path.string();
      return nullptr;
    }
    g_warning("local database %s was damaged or unreadable; kept as %s, a new one is used",
              name->c_str(), moved->c_str());
    // Stored under the name the page uses, such as "sqlite:t.db", which is the key take_recovery
    // looks up.
    recovered_[db] = *moved;
    error.clear();
    handle = open_file(path, error);
    if (handle == nullptr) return nullptr;
  }
  sqlite3* raw = handle.get();
  // One slot only, for the temporary database of a plain VACUUM; the authorizer refuses
  // every named file.
  sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 1);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // In place before the connection enters open_, so no statement from the page runs without it.
  sqlite3_set_authorizer(raw, authorize, nullptr);
  // The map owns the connection; the returned pointer is valid until close removes the entry or
  // the facility ends.
  return open_.emplace(db, std::move(handle)).first->second.get();
}

// Reads only what open has recorded and opens nothing itself, so it tells something only after a
// load, execute or select. Erasing the entry is what limits the answer to one time.
CommandResult SqlFacility::take_recovery(const std::string& db) {
  auto found = recovered_.find(db);
  if (found == recovered_.end()) return CommandResult::success(nullptr);
  std::string moved = std::move(found->second);
  recovered_.erase(found);
  return CommandResult::success(std::move(moved));
}

CommandResult SqlFacility::load(const std::string& db) {
  std::string error;
  if (open(db, error) == nullptr) return CommandResult::failure(error);
  return CommandResult::success(db);
}

CommandResult SqlFacility::execute(const std::string& db, const std::string& query,
                                   const Json& values) {
  std::string error;
  sqlite3* handle = open(db, error);
  if (handle == nullptr) return CommandResult::failure(error);
  // The counter runs for the whole connection, so the difference covers every statement of the
  // query: inserting 2 rows and then updating 3 gives 5. Rows changed by triggers count too.
  const auto before = sqlite3_total_changes64(handle);
  if (auto failure = run(handle, query, values, [](sqlite3_stmt*) {})) {
    return CommandResult::failure(*failure);
  }
  Json out = Json::object();
  out["rowsAffected"] = sqlite3_total_changes64(handle) - before;
  // Belongs to the connection, not to this query: after a plain UPDATE it still holds the id of an
  // earlier insert.
  out["lastInsertId"] = sqlite3_last_insert_rowid(handle);
  return CommandResult::success(std::move(out));
}

CommandResult SqlFacility::select(const std::string& db, const std::string& query,
                                  const Json& values) {
  std::string error;
  sqlite3* handle = open(db, error);
  if (handle == nullptr) return CommandResult::failure(error);
  Json rows = Json::array();
  auto failure = run(handle, query, values, [&rows](sqlite3_stmt* statement) {
    Json row = Json::object();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) {
      // Columns sharing a name share one key and the last one wins, so a join that selects two
      // "id" columns needs aliases. Rows of several statements end up in the same list.
      row[sqlite3_column_name(statement, column)] = column_value(statement, column);
    }
    rows.push_back(std::move(row));
  });
  if (failure) return CommandResult::failure(*failure);
  return CommandResult::success(std::move(rows));
}

// Dropping the map entry closes the connection through Closer. A name that is not open is no
// error, and the next use opens and checks the file again. Recovery notes not yet taken stay.
CommandResult SqlFacility::close(const std::optional<std::string>& db) {
  if (db) {
    open_.erase(*db);
  } else {
    open_.clear();
  }
  return CommandResult::success(true);
}

std::filesystem::path default_database_directory() {
  return std::filesystem::path(g_get_user_config_dir()) / std::string(config::kApplicationId);
}

}  // namespace ruvel::sql
