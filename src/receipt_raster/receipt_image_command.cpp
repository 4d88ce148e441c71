#include "receipt_raster/receipt_image_command.hpp"

namespace ruvel::receipt_raster {

CommandResult print_receipt_image(const std::string& /*printer*/,
                                  const std::string& /*data_base64*/) {
  return CommandResult::failure("Pencetakan struk gambar belum tersedia di versi ini.");
}

}  // namespace ruvel::receipt_raster
