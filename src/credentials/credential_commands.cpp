/*
 * Offers reading, writing and deleting a stored secret as commands that report their outcome as a
 * CommandResult. Each command checks the account name against a fixed pair before it touches the
 * store, and then turns a StoreError into a failure with a lead-in of its own. The bodies run
 * inside never_throwing(), so a standard exception ends as the same kind of failure.
 */
#include "credentials/credential_commands.hpp"

#include "credentials/secret_store.hpp"

#include <exception>

namespace ruvel::credentials {
namespace {

constexpr std::string_view kAccountRefused = "Akun credential tidak diizinkan.";
constexpr std::string_view kEmptyValue = "Credential kosong tidak boleh disimpan.";
constexpr std::string_view kReadFailed = "Credential store tidak dapat dibaca:";
constexpr std::string_view kWriteFailed = "Credential store tidak dapat ditulis:";
constexpr std::string_view kDeleteFailed = "Credential store tidak dapat dihapus:";

// Byte for byte: no trimming, no case folding.
bool is_allowed_account(const std::string& account) {
  return account == "session" || account == "password";
}

CommandResult store_failure(std::string_view lead_in, const StoreError& error) {
  return CommandResult::failure(std::string(lead_in) + " " + error.message);
}

// `run` must return a CommandResult, which is passed through unchanged. Only exceptions derived
// from std::exception are turned into failures.
template <typename Run>
CommandResult never_throwing(std::string_view lead_in, Run run) {
  try {
    return run();
  } catch (const std::exception& e) {
    return store_failure(lead_in, {e.what()});
  }
}

}  // namespace

CommandResult secure_get(const std::string& account) {
  return never_throwing(kReadFailed, [&] {
    if (!is_allowed_account(account)) {
      return CommandResult::failure(std::string(kAccountRefused));
    }
    auto read = read_secret(account);
    if (const auto* failed = std::get_if<StoreError>(&read)) {
      return store_failure(kReadFailed, *failed);
    }
    const auto& text = std::get<std::optional<std::string>>(read);
    // A missing entry is a success with null, so the caller can tell "nothing stored" from a store
    // that could not be read.
    return CommandResult::success(text ? Json(*text) : Json(nullptr));
  });
}

CommandResult secure_set(const std::string& account, const std::string& value) {
  return never_throwing(kWriteFailed, [&] {
    // Tested before the account, so an empty value for a refused account reports the empty value.
    if (value.empty()) {
      return CommandResult::failure(std::string(kEmptyValue));
    }
    if (!is_allowed_account(account)) {
      return CommandResult::failure(std::string(kAccountRefused));
    }
    if (const auto failed = write_secret(account, value)) {
      return store_failure(kWriteFailed, *failed);
    }
    return CommandResult::success(nullptr);
  });
}

CommandResult secure_delete(const std::string& account) {
  return never_throwing(kDeleteFailed, [&] {
    if (!is_allowed_account(account)) {
      return CommandResult::failure(std::string(kAccountRefused));
    }
    // An entry that does not exist gives no error, so deleting it twice succeeds both times.
    if (const auto failed = delete_secret(account)) {
      return store_failure(kDeleteFailed, *failed);
    }
    return CommandResult::success(nullptr);
  });
}

}  // namespace ruvel::credentials
