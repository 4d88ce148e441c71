/*
 * Checks secure_set(), secure_get() and secure_delete() end to end against a running Secret
 * Service instead of a fake. The fixture reads both accounts before a test and writes them back
 * afterwards, so the tests may overwrite them freely. Answers are flattened to text by outcome()
 * for comparison, while count_items() looks past the commands into the store to catch duplicates
 * and leftovers.
 */
#include "credentials/credential_commands.hpp"
#include "credentials/credential_schema.hpp"
#include "locked_collection.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace ruvel::credentials {
namespace {

// The fixture saves and restores just these accounts, so a test that writes to another one must
// clean up itself.
const std::string kAccounts[] = {"session", "password"};

// The text a command answered, or its failure text.
std::string outcome(const CommandResult& result) {
  // Success with JSON null becomes "null" and failures get an "error: " prefix. Stored test values
  // must not look like either, or the comparison could not tell them apart.
  if (!result.ok()) {
    return "error: " + result.error();
  }
  return result.value().is_null() ? "null" : result.value().get<std::string>();
}

// Items of any account under this application's service, as a direct look into the store.
guint count_items(const std::string& account) {
  const Attributes attributes = credential_attributes(account);
  GError* error = nullptr;
  // SECRET_SEARCH_ALL is needed to see duplicates, as the search otherwise stops at one match. A
  // failed search yields a null list and so counts as 0.
  GList* items = secret_password_searchv_sync(credential_schema(), attributes.get(),
                                              SECRET_SEARCH_ALL, nullptr, &error);
  g_clear_error(&error);
  const guint count = g_list_length(items);
  g_list_free_full(items, g_object_unref);
  return count;
}

// Runs against the session's real Secret Service and puts back whatever was stored before.
class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also keeps the test body from running. TearDown() still runs, but finds saved_
    // empty and leaves the store alone.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "no session bus: run inside dbus-run-session with gnome-keyring unlocked";
    }
    for (const auto& account : kAccounts) {
      const CommandResult before = secure_get(account);
      // A read failure must end the test before its body runs: taken for a missing entry, it would
      // make TearDown() delete a real value.
      ASSERT_TRUE(before.ok()) << before.error();
      saved_[account] = before.value();
    }
  }

  void TearDown() override {
    for (const auto& [account, value] : saved_) {
      // Null means there was no entry before the test, so whatever the test left is removed rather
      // than overwritten.
      if (value.is_null()) {
        secure_delete(account);
      } else {
        secure_set(account, value.get<std::string>());
      }
    }
  }

 private:
  std::map<std::string, Json> saved_;
};

TEST_F(SecretServiceTest, SetThenGetKeepsEveryByte) {
  // The value with a NUL passes its length, 10, because a plain literal would end at the NUL after
  // three characters.
  const std::string values[] = {
      "x",
      "  leading and trailing blanks  ",
      "line one\nline two\r\n",
      R"({"host":"https://toko.example","token":"abc.def"})",
      "k\xC3\xA4ssi \xF0\x9F\x99\x82",
      std::string("nul\0inside", 10),
      " ",
  };
  for (const auto& account : kAccounts) {
    for (const auto& value : values) {
      ASSERT_EQ(outcome(secure_set(account, value)), "null") << account;
      EXPECT_EQ(outcome(secure_get(account)), value) << account;
    }
    // Seven values were written to the account by now, so a store that added instead of replacing
    // would count 7.
    EXPECT_EQ(count_items(account), 1U) << "a new value replaces the old one";
  }
}

TEST_F(SecretServiceTest, OnlySessionAndPasswordAreAccounts) {
  const std::string refused = "error: Akun credential tidak diizinkan.";
  // Names must match exactly: other case and surrounding blanks are refused, not normalized.
  for (const std::string account : {"token", "Session", "PASSWORD", " session", "session ", ""}) {
    EXPECT_EQ(outcome(secure_set(account, "value")), refused) << account;
    EXPECT_EQ(outcome(secure_get(account)), refused) << account;
    EXPECT_EQ(outcome(secure_delete(account)), refused) << account;
    EXPECT_EQ(count_items(account), 0U) << account;
  }
}

TEST_F(SecretServiceTest, EmptyValueIsRefusedBeforeTheAccount) {
  const std::string empty = "error: Credential kosong tidak boleh disimpan.";
  ASSERT_EQ(outcome(secure_set("session", "kept")), "null");
  EXPECT_EQ(outcome(secure_set("session", "")), empty);
  // Both the account and the value are wrong here, and the text shows which check comes first.
  EXPECT_EQ(outcome(secure_set("token", "")), empty);
  EXPECT_EQ(outcome(secure_get("session")), "kept");
}

TEST_F(SecretServiceTest, MissingEntryIsNullAndDeleteIsIdempotent) {
  ASSERT_EQ(outcome(secure_set("password", "rahasia")), "null");
  EXPECT_EQ(outcome(secure_delete("password")), "null");
  EXPECT_EQ(outcome(secure_delete("password")), "null");
  EXPECT_EQ(outcome(secure_get("password")), "null");
  EXPECT_EQ(count_items("password"), 0U);
}

TEST_F(SecretServiceTest, LockedCollectionIsAReadFailureNotAMissingEntry) {
  // Clears the open copy first, so that the locked entry is the only one the commands can meet.
  // The guard made below is destroyed when the body ends, before TearDown() restores the account.
  ASSERT_EQ(outcome(secure_delete("session")), "null");
  std::string why;
  const auto locked = LockedCollection::create("session", "hidden", why);
  if (!locked) {
    GTEST_SKIP() << "this keyring cannot make a locked collection: " << why;
  }
  const std::string get = outcome(secure_get("session"));
  // rfind() with position 0 can match at the start only, which makes it a prefix test; the store's
  // own text after the prefix may vary.
  EXPECT_EQ(get.rfind("error: Credential store tidak dapat dibaca: ", 0), 0U) << get;
  const std::string removed = outcome(secure_delete("session"));
  EXPECT_EQ(removed.rfind("error: Credential store tidak dapat dihapus: ", 0), 0U) << removed;

  // A readable copy in the open default collection is still found.
  ASSERT_EQ(outcome(secure_set("session", "open")), "null");
  EXPECT_EQ(outcome(secure_get("session")), "open");
}

}  // namespace
}  // namespace ruvel::credentials
