#pragma once
// A second keyring collection with a known password, holding one entry, then locked.
// Made through gnome-keyring's own interface, which needs no desktop prompt.
#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace ruvel::credentials {

class LockedCollection {
 public:
  // Empty with `why` set when the running keyring cannot make one.
  static std::unique_ptr<LockedCollection> create(const std::string& account,
                                                  const std::string& value, std::string& why);

  LockedCollection(const LockedCollection&) = delete;
  LockedCollection& operator=(const LockedCollection&) = delete;
  LockedCollection(LockedCollection&&) = delete;
  LockedCollection& operator=(LockedCollection&&) = delete;
  ~LockedCollection();  // unlocks and deletes it again

 private:
  LockedCollection(GDBusConnection* bus, std::string session, std::string path);

  GDBusConnection* bus_;
  std::string session_;
  std::string path_;
};

}  // namespace ruvel::credentials
