#pragma once
#include "shell/app_state.hpp"

namespace ruvel::shell {

// Creates the window "main" with the web view showing the packaged client.
void create_main_window(AppState& state);

// Second launch: show, un-minimise, focus, in that order.
void bring_main_window_forward(AppState& state);

}  // namespace ruvel::shell
