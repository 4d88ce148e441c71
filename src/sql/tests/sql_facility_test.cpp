/*
 * Exercises SqlFacility on real SQLite files: naming rules, binding, error texts, refused
 * statements, persistence and the replacement of damaged files. The fixture only picks a directory
 * name for each test; the facility creates the directory when it first opens a database, and
 * TearDown removes it. Several tests never call load and so also rely on execute and select
 * opening the database themselves.
 */
#include "sql/sql_facility.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace ruvel::sql {
namespace {

class SqlFacilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test runs going on side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("ruvel-sql-" + std::to_string(std::random_device{}()));
  }
  // remove_all accepts a missing path, which matters for the test whose names are all refused and
  // which creates nothing.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(SqlFacilityTest, CreatesTheFileOnLoadInItsDirectory) {
  // Neither dir_ nor "nested" exists yet, so this also shows that both levels are created.
  SqlFacility sql(dir_ / "nested");
  auto loaded = sql.load("sqlite:ruvel-pos.db");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value(), "sqlite:ruvel-pos.db");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "nested" / "ruvel-pos.db"));
}

TEST_F(SqlFacilityTest, RefusesNamesThatLeaveItsDirectory) {
  SqlFacility sql(dir_);
  // The first name lacks the prefix and the second has nothing after it; the rest contain a slash
  // or are "..".
  for (const char* name : {"ruvel-pos.db", "sqlite:", "sqlite:../x.db", "sqlite:/etc/x.db",
                           "sqlite:..", "sqlite:a/b.db"}) {
    auto loaded = sql.load(name);
    EXPECT_FALSE(loaded.ok()) << name;
    EXPECT_NE(loaded.error().find("invalid database name"), std::string::npos) << name;
  }
}

TEST_F(SqlFacilityTest, BindsDollarParametersAndRoundTripsTypes) {
  SqlFacility sql(dir_);
  const std::string db = "sqlite:t.db";
  ASSERT_TRUE(sql.execute(db, "CREATE TABLE t (a TEXT, b INTEGER, c, d REAL)", Json::array()).ok());
  // $2 before $1 proves the numbers, not the positions, decide the binding.
  auto inserted = sql.execute(db, "INSERT INTO t (b, a, c, d) VALUES ($2, $1, $3, $4)",
                              Json::array({"héllo 'x'", 9007199254740993LL, nullptr, 1.5}));
  ASSERT_TRUE(inserted.ok()) << inserted.error();
  EXPECT_EQ(inserted.value()["rowsAffected"], 1);
  // The first row of a new table gets rowid 1.
  EXPECT_EQ(inserted.value()["lastInsertId"], 1);

  auto rows = sql.select(db, "SELECT a, b, c, d FROM t WHERE a = $1", Json::array({"héllo 'x'"}));
  ASSERT_TRUE(rows.ok()) << rows.error();
  ASSERT_EQ(rows.value().size(), 1U);
  const Json& row = rows.value()[0];
  EXPECT_EQ(row["a"], "héllo 'x'");
  // This is 2^53 + 1, which a double cannot hold: a detour through floating point would give
  // 9007199254740992.
  EXPECT_EQ(row["b"], 9007199254740993LL);
  EXPECT_TRUE(row["c"].is_null());
  EXPECT_DOUBLE_EQ(row["d"].get<double>(), 1.5);
  // The text form also shows that the integer is written without a fraction and that NULL keeps
  // its key.
  EXPECT_EQ(row.dump(), R"({"a":"héllo 'x'","b":9007199254740993,"c":null,"d":1.5})");
}

TEST_F(SqlFacilityTest, ValuesNeverChangeTheStatement) {
  SqlFacility sql(dir_);
  const std::string db = "sqlite:t.db";
  ASSERT_TRUE(sql.execute(db, "CREATE TABLE t (a TEXT)", Json::array()).ok());
  ASSERT_TRUE(
      sql.execute(db, "INSERT INTO t VALUES ($1)", Json::array({"x'); DROP TABLE t;--"})).ok());
  // Pasted into the SQL, the quote in the value would end the literal and DROP TABLE would run.
  // Bound as a value it is plain text, so the table is still there with one row.
  auto rows = sql.select(db, "SELECT count(*) AS n FROM t", Json::array());
  ASSERT_TRUE(rows.ok()) << rows.error();
  EXPECT_EQ(rows.value()[0]["n"], 1);
}

TEST_F(SqlFacilityTest, FailingStatementsAnswerTheirErrorText) {
  SqlFacility sql(dir_);
  const std::string db = "sqlite:t.db";
  auto missing = sql.select(db, "SELECT * FROM nope", Json::array());
  ASSERT_FALSE(missing.ok());
  // SQLite's own text, passed through unchanged because the authorizer refused nothing.
  EXPECT_EQ(missing.error(), "no such table: nope");

  ASSERT_TRUE(sql.execute(db, "CREATE TABLE u (k TEXT PRIMARY KEY)", Json::array()).ok());
  ASSERT_TRUE(sql.execute(db, "INSERT INTO u VALUES ($1)", Json::array({"a"})).ok());
  auto duplicate = sql.execute(db, "INSERT INTO u VALUES ($1)", Json::array({"a"}));
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.error(), "UNIQUE constraint failed: u.k");
}

TEST_F(SqlFacilityTest, UpsertAndSeveralStatementsInOneCall) {
  SqlFacility sql(dir_);
  const std::string db = "sqlite:t.db";
  // Two statements in one string: if run stopped after the first, the index would be missing
  // without any error.
  ASSERT_TRUE(sql.execute(db,
                          "CREATE TABLE IF NOT EXISTS p (k TEXT PRIMARY KEY, v TEXT);"
                          "CREATE INDEX IF NOT EXISTS p_v ON p (v);",
                          Json::array())
                  .ok());
  const char* upsert =
      "INSERT INTO p (k, v) VALUES ($1, $2) ON CONFLICT(k) DO UPDATE SET v = excluded.v";
  ASSERT_TRUE(sql.execute(db, upsert, Json::array({"k", "1"})).ok());
  ASSERT_TRUE(sql.execute(db, upsert, Json::array({"k", "2"})).ok());
  // Null in place of a list is accepted as no values.
  auto rows = sql.select(db, "SELECT v FROM p", nullptr);
  ASSERT_TRUE(rows.ok()) << rows.error();
  // A single row holding "2" shows that the second call updated the row of the first instead of
  // failing or adding another.
  EXPECT_EQ(rows.value(), Json::parse(R"([{"v":"2"}])"));
}

// The page's SQL reaches no file but its own database, and loads no native code.
TEST_F(SqlFacilityTest, StatementsThatReachOtherFilesAreRefusedWithAText) {
  SqlFacility sql(dir_);
  const std::string db = "sqlite:t.db";
  ASSERT_TRUE(sql.execute(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1)", nullptr).ok());
  const std::string outside = (dir_ / "outside.db").string();
  struct Case {
    std::string sql;
    std::string error_part;
  };
  // Each target is given both as a literal and as a parameter, since they reach the authorizer
  // differently: the ATTACH parameter arrives as null, while VACUUM INTO has its value by the time
  // it attaches.
  const Case cases[] = {
      {"ATTACH '" + outside + "' AS other", "ATTACH and VACUUM INTO"},
      {"ATTACH $1 AS other", "ATTACH and VACUUM INTO"},
      {"VACUUM INTO '" + outside + "'", "ATTACH and VACUUM INTO"},
      {"VACUUM INTO $1", "ATTACH and VACUUM INTO"},
      {"SELECT load_extension('/tmp/evil.so')", "loading extensions"},
      {"PRAGMA temp_store_directory = '/tmp'", "temp_store_directory"},
  };
  for (const auto& c : cases) {
    // The same one-element list serves all cases; statements without a parameter ignore it.
    const CommandResult result = sql.execute(db, c.sql, Json::array({outside}));
    ASSERT_FALSE(result.ok()) << c.sql;
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(result.error().rfind("statement refused: ", 0), 0U) << result.error();
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << result.error();
  }
  // The error alone would not prove that no file was created before the refusal.
  EXPECT_FALSE(std::filesystem::exists(outside));
  // Its own file stays usable, and a plain VACUUM still compacts it.
  ASSERT_TRUE(sql.execute(db, "VACUUM", nullptr).ok());
  // Also shows that a refusal does not stick: the connection that refused the cases above still
  // answers.
  auto rows = sql.select(db, "SELECT a FROM t", nullptr);
  ASSERT_TRUE(rows.ok()) << rows.error();
  EXPECT_EQ(rows.value()[0]["a"], 1);
}

TEST_F(SqlFacilityTest, DataSurvivesCloseAndReopen) {
  const std::string db = "sqlite:t.db";
  {
    SqlFacility sql(dir_);
    ASSERT_TRUE(sql.execute(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1)", nullptr).ok());
    EXPECT_EQ(sql.close(db).value(), true);
  }
  // A second facility has no cached connection, so the row can come only from the file.
  SqlFacility again(dir_);
  auto rows = again.select(db, "SELECT a FROM t", nullptr);
  ASSERT_TRUE(rows.ok()) << rows.error();
  EXPECT_EQ(rows.value()[0]["a"], 1);
}

// A damaged file left by a power cut or a bad disk must not keep the till from starting.
TEST_F(SqlFacilityTest, MovesADamagedFileAsideAndStartsAfresh) {
  // 200 rows of 500 characters make about 100,000 bytes, or some 25 pages of 4096, enough for the
  // damage below to hit pages in use. The facility ends with the lambda, so the file is closed
  // before it is altered.
  const auto write_sound = [this] {
    SqlFacility sql(dir_);
    ASSERT_TRUE(sql.execute("sqlite:t.db",
                            "CREATE TABLE t (a TEXT); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM c WHERE i < 200) "
                            "INSERT INTO t SELECT printf('%0500d', i) FROM c",
                            nullptr)
                    .ok());
  };
  const auto overwrite = [this](std::streamoff at, const std::string& bytes) {
    // Opening for both input and output changes bytes in place; output alone would empty the file
    // first.
    std::fstream file(dir_ / "t.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // moved says whether the file is expected to be set aside; the sound case guards against
  // replacing a healthy one.
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool moved;
  };
  const std::vector<Case> cases = {
      {"sound", [&] { write_sound(); }, false},
      {"not a database",
       [&] {
         std::filesystem::create_directories(dir_);
         std::ofstream(dir_ / "t.db") << "this is not a database at all, just text";
       },
       true},
      {"damaged page",
       [&] {
         write_sound();
         // With 4096-byte pages, offset 4104 lies in the second page. The first page with the file
         // header stays intact, so the file still passes for a database and the damage is left to
         // the page check.
         overwrite(4096 + 8, std::string(600, '\x7f'));
       },
       true},
      {"truncated",
       [&] {
         write_sound();
         // Cuts the file at 12388 bytes, inside its fourth page, while the header still counts all
         // the pages.
         std::filesystem::resize_file(dir_ / "t.db", 4096 * 3 + 100);
       },
       true},
  };
  for (const auto& c : cases) {
    // Starts each case from nothing, so a file set aside by the previous one cannot be confused
    // with this one's.
    std::filesystem::remove_all(dir_);
    c.damage();
    // Taken before load, which may rename the file and put a new one under the same name.
    const auto before = std::filesystem::file_size(dir_ / "t.db");
    SqlFacility sql(dir_);
    ASSERT_TRUE(sql.load("sqlite:t.db").ok()) << c.name;
    // Has to follow load, because the file is checked when it is opened.
    const CommandResult recovered = sql.take_recovery("sqlite:t.db");
    ASSERT_TRUE(recovered.ok()) << c.name;
    if (!c.moved) {
      EXPECT_TRUE(recovered.value().is_null()) << c.name;
      // All 200 rows are still there, so the check left the sound file's content alone.
      EXPECT_EQ(sql.select("sqlite:t.db", "SELECT count(*) AS n FROM t", nullptr).value()[0]["n"],
                200)
          << c.name;
      continue;
    }
    ASSERT_TRUE(recovered.value().is_string()) << c.name;
    const std::string kept = recovered.value().get<std::string>();
    // Only the fixed part is compared, as the rest depends on the clock.
    EXPECT_EQ(kept.rfind("t.db.damaged-", 0), 0U) << kept;
    // An equal size indicates that the damaged file was renamed as it was, not rewritten.
    EXPECT_EQ(std::filesystem::file_size(dir_ / kept), before) << c.name;
    // Told once; the new file works.
    EXPECT_TRUE(sql.take_recovery("sqlite:t.db").value().is_null()) << c.name;
    // Table t existed in the files built by write_sound, so creating it again succeeds only if the
    // new database starts empty.
    EXPECT_TRUE(sql.execute("sqlite:t.db", "CREATE TABLE t (a)", nullptr).ok()) << c.name;
  }
}

}  // namespace
}  // namespace ruvel::sql
