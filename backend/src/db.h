// Thin RAII wrapper over SQLite: prepared statements with positional binding
// and rows turned into JSON objects by column name.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace ruvel {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt(Stmt&& other) noexcept;
  Stmt& operator=(Stmt&&) = delete;

  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  Stmt& bind(int index, T value) {
    return bind_i64(index, static_cast<std::int64_t>(value));
  }
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  Stmt& bind(int index, T value) {
    return bind_dbl(index, static_cast<double>(value));
  }
  Stmt& bind_i64(int index, std::int64_t value);
  Stmt& bind_dbl(int index, double value);
  Stmt& bind(int index, std::string_view value);
  Stmt& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Stmt& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Stmt& bind(int index, std::nullptr_t);
  Stmt& bind(int index, const nlohmann::json& value);  // null, number or text

  template <class... Args>
  Stmt& bind_all(Args&&... args) {
    int i = 0;
    (bind(++i, std::forward<Args>(args)), ...);
    return *this;
  }

  // Steps once; true while a row is available.
  bool step();
  void run();  // steps to completion
  void reset();

  [[nodiscard]] std::int64_t i64(int col) const;
  [[nodiscard]] double dbl(int col) const;
  [[nodiscard]] std::string text(int col) const;
  [[nodiscard]] bool is_null(int col) const;
  [[nodiscard]] int columns() const;
  // The current row as an object keyed by column name (integers stay integers).
  [[nodiscard]] nlohmann::json row() const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Db {
 public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void open(const std::string& path);
  void close();
  void exec(std::string_view sql);
  Stmt prepare(std::string_view sql) { return {handle_, sql}; }

  template <class... Args>
  Stmt query(std::string_view sql, Args&&... args) {
    Stmt s(handle_, sql);
    s.bind_all(std::forward<Args>(args)...);
    return s;
  }
  template <class... Args>
  void run(std::string_view sql, Args&&... args) {
    query(sql, std::forward<Args>(args)...).run();
  }
  // First row as JSON, or null when there is none.
  template <class... Args>
  nlohmann::json one(std::string_view sql, Args&&... args) {
    auto s = query(sql, std::forward<Args>(args)...);
    return s.step() ? s.row() : nlohmann::json();
  }
  // All rows as a JSON array.
  template <class... Args>
  nlohmann::json all(std::string_view sql, Args&&... args) {
    auto s = query(sql, std::forward<Args>(args)...);
    auto out = nlohmann::json::array();
    while (s.step()) out.push_back(s.row());
    return out;
  }
  // First column of the first row as an integer (fallback when no row or NULL).
  template <class... Args>
  std::int64_t scalar(std::string_view sql, std::int64_t fallback, Args&&... args) {
    auto s = query(sql, std::forward<Args>(args)...);
    if (!s.step() || s.is_null(0)) return fallback;
    return s.i64(0);
  }
  template <class... Args>
  double scalar_dbl(std::string_view sql, double fallback, Args&&... args) {
    auto s = query(sql, std::forward<Args>(args)...);
    if (!s.step() || s.is_null(0)) return fallback;
    return s.dbl(0);
  }
  template <class... Args>
  std::string scalar_text(std::string_view sql, Args&&... args) {
    auto s = query(sql, std::forward<Args>(args)...);
    if (!s.step() || s.is_null(0)) return {};
    return s.text(0);
  }

  [[nodiscard]] std::int64_t last_id() const;
  [[nodiscard]] int changes() const;
  [[nodiscard]] sqlite3* handle() const { return handle_; }

 private:
  sqlite3* handle_ = nullptr;
};

}  // namespace ruvel
