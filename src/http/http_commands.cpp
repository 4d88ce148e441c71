#include "http/http_commands.hpp"

namespace ruvel::http {

CommandResult api_request(const ApiRequest& /*request*/) {
  return CommandResult::failure("Koneksi API gagal: belum tersedia di versi ini");
}

CommandResult api_multipart_request(const MultipartRequest& /*request*/) {
  return CommandResult::failure("Upload pembayaran gagal: belum tersedia di versi ini");
}

}  // namespace ruvel::http
