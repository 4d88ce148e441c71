#pragma once
// One entry of the desktop's Secret Service, through libsecret's blocking calls.
#include <optional>
#include <string>
#include <variant>

namespace ruvel::credentials {

struct StoreError {
  std::string message;  // the store's own text
};

// The entry's text, nullopt when there is none, or why it could not be read.
std::variant<std::optional<std::string>, StoreError> read_secret(const std::string& account);

// Creates the entry in the default collection or replaces its value.
std::optional<StoreError> write_secret(const std::string& account, const std::string& value);

// Removes every copy of the entry; none at all is not an error.
std::optional<StoreError> delete_secret(const std::string& account);

}  // namespace ruvel::credentials
