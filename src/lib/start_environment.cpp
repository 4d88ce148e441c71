#include "lib/start_environment.hpp"

#include <cstdlib>

namespace ruvel {

void prepare_start_environment() {
  // The DMA-BUF renderer doubles start-up time and misbehaves on many
  // drivers; always off, even when the user asked for it.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
}

}  // namespace ruvel
