#include "printing/printer_commands.hpp"

namespace ruvel::printing {

CommandResult list_printers() { return CommandResult::success(Json::array()); }

CommandResult print_receipt(const std::string& /*printer*/, const std::string& /*content*/) {
  return CommandResult::failure("Pencetakan belum tersedia di versi ini.");
}

CommandResult open_cash_drawer(const std::string& /*printer*/) {
  return CommandResult::failure("Pencetakan belum tersedia di versi ini.");
}

}  // namespace ruvel::printing
