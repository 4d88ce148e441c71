/*
 * Reads, writes and deletes one account's secret in the desktop's Secret Service through
 * libsecret's blocking calls. Each operation opens its own connection and finds the entry by the
 * attributes from credential_attributes(). Reading and deleting share find_items(), which may
 * return several copies, some of them locked. Failures come back as StoreError values, and the
 * smart pointers below release the GLib objects on every return path.
 */
#include "credentials/secret_store.hpp"

#include "credentials/credential_schema.hpp"
#include "text/utf8_text.hpp"

#include <memory>

namespace ruvel::credentials {
namespace {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Takes ownership of `raw`, which may be null. The message is copied into the result before the
// GError is freed, and `fallback` is used when there is none.
StoreError take_error(GError* raw, const char* fallback) {
  const std::unique_ptr<GError, ErrorFree> error(raw);
  return {error && error->message != nullptr ? error->message : fallback};
}

std::variant<ServicePtr, StoreError> connect() {
  GError* error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
  if (!service) {
    return take_error(error, "The Secret Service is not available");
  }
  return service;
}

// Every item of the entry, locked ones included; unlocking is left to the desktop.
std::variant<ItemList, StoreError> find_items(SecretService* service, const std::string& account) {
  const Attributes attributes = credential_attributes(account);
  GError* error = nullptr;
  ItemList items(secret_service_search_sync(service, credential_schema(), attributes.get(),
                                            SECRET_SEARCH_ALL, nullptr, &error));
  // The error decides, not the list: a null GList is simply an empty list and means that nothing
  // matched.
  if (error != nullptr) {
    return take_error(error, "Searching the Secret Service failed");
  }
  return items;
}

}  // namespace

// There are three outcomes: the text, an empty optional when no entry exists, and a StoreError
// when an entry or the service cannot be read.
std::variant<std::optional<std::string>, StoreError> read_secret(const std::string& account) {
  auto connected = connect();
  if (auto* failed = std::get_if<StoreError>(&connected)) {
    return *failed;
  }
  // Borrowed from `connected`, which keeps the only owned reference and so has to stay in scope
  // while the service is used.
  SecretService* service = std::get<ServicePtr>(connected).get();
  auto found = find_items(service, account);
  if (auto* failed = std::get_if<StoreError>(&found)) {
    return *failed;
  }
  const ItemList& items = std::get<ItemList>(found);
  if (!items) {
    return std::optional<std::string>{};
  }
  // A copy in an open collection wins; the newest if several.
  SecretItem* chosen = nullptr;
  // The strict comparison keeps the earlier item on a tie: with modification times 100, 200 and
  // 200 the second is chosen. `chosen` is borrowed from `items` and needs no release of its own.
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (!secret_item_get_locked(item) &&
        (chosen == nullptr || secret_item_get_modified(item) > secret_item_get_modified(chosen))) {
      chosen = item;
    }
  }
  if (chosen == nullptr) {
    // Only locked copies: the entry exists but cannot be read, which is not "missing".
    return StoreError{"The collection holding the secret is locked"};
  }
  GError* error = nullptr;
  // The search did not ask for secrets to be loaded, so the value has to be fetched before
  // secret_item_get_secret() can return it.
  if (!secret_item_load_secret_sync(chosen, nullptr, &error)) {
    return take_error(error, "The secret could not be loaded");
  }
  // This call returns a new reference, which ValuePtr gives back.
  const ValuePtr value(secret_item_get_secret(chosen));
  if (!value) {
    return StoreError{"The secret could not be loaded"};
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Built from pointer and length, so a zero byte inside the secret does not cut it short.
  std::string text(bytes, length);
  // secure_get() puts this text into a Json value, so bytes that are not text are reported here
  // instead.
  if (!text::is_valid_utf8(text)) {
    return StoreError{"The secret is not valid UTF-8"};
  }
  return std::optional<std::string>{std::move(text)};
}

// Storing under attributes that already exist in the default collection updates that item, so
// repeated writes do not pile up copies there.
std::optional<StoreError> write_secret(const std::string& account, const std::string& value) {
  auto connected = connect();
  if (auto* failed = std::get_if<StoreError>(&connected)) {
    return *failed;
  }
  SecretService* service = std::get<ServicePtr>(connected).get();
  const Attributes attributes = credential_attributes(account);
  // Stored with its length, so every byte survives.
  const ValuePtr secret(
      secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
  // The label is what a keyring manager shows to the user; lookups go by the attributes and ignore
  // it.
  const std::string label = "Ruvel POS: " + account;
  GError* error = nullptr;
  if (!secret_service_store_sync(service, credential_schema(), attributes.get(),
                                 SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), nullptr,
                                 &error)) {
    return take_error(error, "The secret could not be stored");
  }
  return std::nullopt;
}

// Works in two passes: the first looks for locked copies and the second deletes. One locked copy
// therefore stops the operation before anything is removed. With no matching entry both loops are
// skipped and the result is success.
std::optional<StoreError> delete_secret(const std::string& account) {
  auto connected = connect();
  if (auto* failed = std::get_if<StoreError>(&connected)) {
    return *failed;
  }
  SecretService* service = std::get<ServicePtr>(connected).get();
  auto found = find_items(service, account);
  if (auto* failed = std::get_if<StoreError>(&found)) {
    return *failed;
  }
  const ItemList& items = std::get<ItemList>(found);
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(node->data))) {
      // Removing only the open copies would report success while the entry survives.
      return StoreError{"The collection holding the secret is locked"};
    }
  }
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    GError* error = nullptr;
    // The first failure ends the loop; copies deleted before it stay deleted, and the remaining
    // ones are left in place.
    if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &error)) {
      return take_error(error, "The secret could not be deleted");
    }
  }
  return std::nullopt;
}

}  // namespace ruvel::credentials
