#include "credentials/credential_commands.hpp"

namespace ruvel::credentials {

CommandResult secure_get(const std::string& /*account*/) {
  return CommandResult::failure("Kredensial tidak dapat dibaca: belum tersedia di versi ini");
}

CommandResult secure_set(const std::string& /*account*/, const std::string& /*value*/) {
  return CommandResult::failure("Kredensial tidak dapat ditulis: belum tersedia di versi ini");
}

CommandResult secure_delete(const std::string& /*account*/) {
  return CommandResult::failure("Kredensial tidak dapat dihapus: belum tersedia di versi ini");
}

}  // namespace ruvel::credentials
