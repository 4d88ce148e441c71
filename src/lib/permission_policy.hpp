#pragma once

namespace ruvel {

enum class PermissionAnswer { kAllow, kDeny, kDefault };

struct DeviceRequest {
  bool is_media = false;  // a camera/microphone request
  bool audio = false;
  bool video = false;
};

// Camera alone: allowed without asking (the barcode scanner). Anything with
// the microphone: refused. Other requests: the web view's own handling.
inline PermissionAnswer decide_permission(const DeviceRequest& request) {
  if (!request.is_media) return PermissionAnswer::kDefault;
  if (request.audio) return PermissionAnswer::kDeny;
  if (request.video) return PermissionAnswer::kAllow;
  return PermissionAnswer::kDefault;
}

}  // namespace ruvel
