#pragma once

namespace ruvel {

// Environment the web view must start with, whatever the user's shell set.
void prepare_start_environment();

}  // namespace ruvel
