/*
 * Builds a locked keyring collection with one entry in it, for tests that need a secret which
 * exists but cannot be read. create() opens a plain session on the session bus, makes a collection
 * with a known password, puts the entry in through libsecret and then locks the collection. The
 * session path, the collection path and the bus reference stay in the object, because the
 * destructor needs all three to unlock and delete the collection again.
 */
#include "locked_collection.hpp"

#include "credentials/credential_schema.hpp"

namespace ruvel::credentials {
namespace {

constexpr const char* kBusName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kKeyringInterface =
    "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
constexpr std::string_view kTestPassword = "ruvel-locked-test";
// Applies to each D-Bus call separately, so a silent service cannot hang the tests.
constexpr int kCallTimeoutMs = 10'000;

// Takes over the error and frees it, so the caller must not touch its own pointer afterwards. Null
// is accepted and gives a fixed text.
std::string message_of(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// Copies the data into a floating variant, which the "@ay" in master_secret() then takes over;
// nobody has to release it.
GVariant* bytes(std::string_view data) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data.data(), data.size(), 1);
}

// The collection password as a Secret Service secret in a "plain" session.
GVariant* master_secret(const std::string& session) {
  // The fields are the session path, the parameters, the secret's bytes and their content type.
  // Creating and unlocking both use this function, so the password is the same on both sides.
  return g_variant_new("(o@ay@ays)", session.c_str(), bytes(""), bytes(kTestPassword),
                       "text/plain");
}

// Calls a method on the service object and returns a reply the caller must unref, or null with
// `why` set. Floating args are consumed by the call. A reply of another type than `reply` counts
// as a failure, and a null `reply` accepts any type.
GVariant* call(GDBusConnection* bus, const char* interface, const char* method, GVariant* args,
               const GVariantType* reply, std::string& why) {
  GError* error = nullptr;
  GVariant* result =
      g_dbus_connection_call_sync(bus, kBusName, kServicePath, interface, method, args, reply,
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (result == nullptr) {
    why = std::string(method) + ": " + message_of(error);
  }
  return result;
}

}  // namespace

std::unique_ptr<LockedCollection> LockedCollection::create(const std::string& account,
                                                           const std::string& value,
                                                           std::string& why) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    why = message_of(error);
    return nullptr;
  }
  GVariant* opened =
      call(bus, "org.freedesktop.Secret.Service", "OpenSession",
           g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"), why);
  if (opened == nullptr) {
    g_object_unref(bus);
    return nullptr;
  }
  const gchar* session_path = nullptr;
  GVariant* output = nullptr;
  g_variant_get(opened, "(v&o)", &output, &session_path);
  // "&o" only borrows the text from `opened`, so it is copied before the unref below. `output` is
  // a reference of its own and is released separately.
  std::string session = session_path;
  g_variant_unref(output);
  g_variant_unref(opened);

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                        g_variant_new_string("Ruvel locked test"));
  GVariant* created = call(bus, kKeyringInterface, "CreateWithMasterPassword",
                           g_variant_new("(@a{sv}@(oayays))", g_variant_builder_end(&properties),
                                         master_secret(session)),
                           G_VARIANT_TYPE("(o)"), why);
  if (created == nullptr) {
    g_object_unref(bus);
    return nullptr;
  }
  const gchar* path = nullptr;
  g_variant_get(created, "(&o)", &path);
  // From here `made` owns the bus reference and the new collection, so each later return of null
  // also deletes the collection. The constructor copies `path`, which still points into `created`.
  std::unique_ptr<LockedCollection> made(new LockedCollection(bus, session, path));
  g_variant_unref(created);

  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) {
    why = message_of(error);
    return nullptr;
  }
  // A proxy for the new path; the service's own list of collections may not know it yet.
  auto* collection = static_cast<SecretCollection*>(g_initable_new(
      SECRET_TYPE_COLLECTION, nullptr, &error, "g-flags", G_DBUS_PROXY_FLAGS_NONE,
      "g-interface-info", nullptr, "g-name", kBusName, "g-connection", bus, "g-object-path",
      made->path_.c_str(), "g-interface-name", "org.freedesktop.Secret.Collection", "service",
      service, "flags", SECRET_COLLECTION_NONE, nullptr));
  bool ok = collection != nullptr;
  // Kept apart from `ok` so that the closing message can tell a missing collection from one that
  // did not lock.
  const bool collection_found = ok;
  if (ok) {
    // Uses the same schema and attributes as a stored credential, so that a search for this
    // account matches the entry.
    const Attributes attributes = credential_attributes(account);
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    SecretItem* item = secret_item_create_sync(collection, credential_schema(), attributes.get(),
                                               "Ruvel locked test entry", secret,
                                               SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(secret);
    ok = item != nullptr;
    if (item != nullptr) {
      // Drops the local proxy only; the entry itself stays in the collection.
      g_object_unref(item);
    }
  }
  if (ok) {
    // A single list node on the stack is enough for one object and needs no freeing.
    GList objects{collection, nullptr, nullptr};
    // The call returns how many objects were locked, so 0 is a failure even when no error is set.
    ok = secret_service_lock_sync(service, &objects, nullptr, nullptr, &error) > 0;
  }
  if (collection != nullptr) {
    g_object_unref(collection);
  }
  g_object_unref(service);
  if (!ok) {
    why = error != nullptr ? message_of(error)
                           : (collection_found ? "the collection did not lock" : "no collection");
    return nullptr;
  }
  return made;
}

// Takes over the caller's bus reference, which the destructor releases.
LockedCollection::LockedCollection(GDBusConnection* bus, std::string session, std::string path)
    : bus_(bus), session_(std::move(session)), path_(std::move(path)) {}

LockedCollection::~LockedCollection() {
  std::string why;
  // Unlocking comes before Delete and needs the session from create(). A destructor cannot report
  // failures, so `why` is dropped and Delete is tried in either case.
  if (GVariant* unlocked = call(
          bus_, kKeyringInterface, "UnlockWithMasterPassword",
          g_variant_new("(o@(oayays))", path_.c_str(), master_secret(session_)), nullptr, why)) {
    g_variant_unref(unlocked);
  }
  GError* error = nullptr;
  // Delete is a method of the collection's own object path, while call() addresses the service
  // path.
  GVariant* deleted = g_dbus_connection_call_sync(
      bus_, kBusName, path_.c_str(), "org.freedesktop.Secret.Collection", "Delete", nullptr,
      nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (deleted != nullptr) {
    g_variant_unref(deleted);
  }
  g_clear_error(&error);
  g_object_unref(bus_);
}

}  // namespace ruvel::credentials
