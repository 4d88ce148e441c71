#pragma once
// Fixed application configuration, decided at build time.
#include <string_view>

namespace ruvel::config {

inline constexpr std::string_view kProductName = "Ruvel POS";
inline constexpr std::string_view kDescription = "Ruvel POS Desktop";
inline constexpr std::string_view kExecutableName = "ruvel-pos-desktop";
inline constexpr std::string_view kApplicationId = "id.ruvel.PosDesktop";
inline constexpr std::string_view kUrlScheme = "ruvelpos";
// Scheme the packaged client is served from; never reaches the network.
inline constexpr std::string_view kAssetScheme = "ruvel-app";
inline constexpr std::string_view kAssetOrigin = "ruvel-app://pos";
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr int kInitialWidth = 1100;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 520;
inline constexpr int kMinHeight = 640;
inline constexpr int kFatalExitStatus = 101;
inline constexpr std::string_view kFatalMessage = "gagal menjalankan Ruvel POS Desktop";

}  // namespace ruvel::config
