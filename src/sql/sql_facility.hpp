#pragma once
// SQL over SQLite for the page: databases named "sqlite:NAME" are files NAME
// in the per-user configuration directory of the application.
#include "lib/command_result.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace ruvel::sql {

class SqlFacility {
 public:
  explicit SqlFacility(std::filesystem::path directory);
  ~SqlFacility();
  SqlFacility(const SqlFacility&) = delete;
  SqlFacility& operator=(const SqlFacility&) = delete;

  // Answers the database name back, as the page uses it as its handle.
  CommandResult load(const std::string& db);
  // `values` is a JSON list bound to $1, $2, … (or to plain ? in order).
  // Answers {rowsAffected, lastInsertId}.
  CommandResult execute(const std::string& db, const std::string& query, const Json& values);
  // Answers the rows as objects keyed by column name.
  CommandResult select(const std::string& db, const std::string& query, const Json& values);
  // The file name a damaged database was moved aside to when it was opened, once; else null.
  CommandResult take_recovery(const std::string& db);
  // Closes one database, or all when none is named. Answers true.
  CommandResult close(const std::optional<std::string>& db);

 private:
  struct Closer {
    void operator()(sqlite3* handle) const;
  };
  using Handle = std::unique_ptr<sqlite3, Closer>;

  static Handle open_file(const std::filesystem::path& path, std::string& error);
  // Opens on first use, so a page that skipped load still works.
  sqlite3* open(const std::string& db, std::string& error);

  std::filesystem::path directory_;
  std::map<std::string, Handle> open_;
  std::map<std::string, std::string> recovered_;
};

// The directory the application's databases live in (created on first use).
std::filesystem::path default_database_directory();

}  // namespace ruvel::sql
