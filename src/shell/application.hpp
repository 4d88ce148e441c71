#pragma once

namespace ruvel::shell {

// Start sequence: environment, single instance, window, setup hook, event loop.
int run_application(int argc, char** argv);

}  // namespace ruvel::shell
