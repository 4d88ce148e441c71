#pragma once

namespace ruvel::shell {

// Keeps GTK's dark preference (and with it the page's prefers-color-scheme)
// in step with the desktop's colour-scheme setting, live. Silent when the
// desktop offers no such setting.
void follow_desktop_color_scheme();

}  // namespace ruvel::shell
