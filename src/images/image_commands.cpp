#include "images/image_commands.hpp"

namespace ruvel::images {

CommandResult fetch_image(const std::string& /*url*/) {
  return CommandResult::failure("Gagal memuat gambar: belum tersedia di versi ini");
}

CommandResult fetch_protected_image(const std::string& /*url*/, const std::string& /*token*/) {
  return CommandResult::failure("Gagal memuat bukti pembayaran: belum tersedia di versi ini");
}

}  // namespace ruvel::images
