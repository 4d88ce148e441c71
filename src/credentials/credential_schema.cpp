/*
 * Supplies the libsecret schema and the matching attribute table, so that storing and searching
 * use the same two keys.
 */
#include "credentials/credential_schema.hpp"

#include "lib/app_config.hpp"

namespace ruvel::credentials {
namespace {

SecretSchema make_schema() {
  SecretSchema schema{};
  schema.name = "id.ruvel.PosDesktop.Credential";
  // Found by its two attributes alone, whatever schema name another tool wrote.
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  // The null name ends the attribute list for libsecret.
  schema.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

const std::string kService{config::kApplicationId};

}  // namespace

const SecretSchema* credential_schema() {
  // Built on the first call and kept in static storage, so the returned pointer stays valid for
  // later calls.
  static const SecretSchema schema = make_schema();
  return &schema;
}

Attributes credential_attributes(const std::string& account) {
  // Created without destroy functions: releasing the table frees none of the strings it points to.
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(kService.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"),
                      const_cast<char*>(account.c_str()));
  return table;
}

}  // namespace ruvel::credentials
