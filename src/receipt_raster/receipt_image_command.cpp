#include "receipt_raster/receipt_image_command.hpp"

#include "heap/heap_release.hpp"
#include "lib/never_throwing.hpp"
#include "printing/send_to_printer.hpp"
#include "receipt_raster/raster_receipt.hpp"

namespace ruvel::receipt_raster {

CommandResult print_receipt_image(const std::string& printer, const std::string& data_base64) {
  CommandResult result = never_throwing([&] {
    // Nothing reaches the printer unless the whole job could be built.
    auto job = make_raster_receipt(data_base64);
    if (auto* error = std::get_if<std::string>(&job)) {
      return CommandResult::failure(std::move(*error));
    }
    return printing::send_to_printer(printer, std::get<std::vector<std::uint8_t>>(job));
  });
  // The decoded picture and its raster job are gone by now.
  heap::release_freed_heap();
  return result;
}

}  // namespace ruvel::receipt_raster
