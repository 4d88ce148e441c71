#pragma once
// How an entry is found in the Secret Service: the application identifier as "service"
// and the account name as "account".
#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace ruvel::credentials {

const SecretSchema* credential_schema();

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

// Keys and values point into static data and `account`, which must outlive the table.
Attributes credential_attributes(const std::string& account);

}  // namespace ruvel::credentials
