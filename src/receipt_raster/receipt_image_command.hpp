#pragma once
#include "lib/command_result.hpp"

#include <string>

namespace ruvel::receipt_raster {

// Main-thread command: PNG receipt → ESC/POS raster job → printer.
CommandResult print_receipt_image(const std::string& printer, const std::string& data_base64);

}  // namespace ruvel::receipt_raster
