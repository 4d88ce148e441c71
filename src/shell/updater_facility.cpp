#include "shell/updater_facility.hpp"

namespace ruvel::shell {

void run_updater(AppState& /*state*/, const std::string& /*operation*/, const Json& /*args*/,
                 const ReplyHandle& reply) {
  reply->fail("Pembaruan otomatis belum tersedia di versi ini");
}

}  // namespace ruvel::shell
