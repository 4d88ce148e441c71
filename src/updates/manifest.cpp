/*
 * Turns the text of an update manifest into an offer, an error or neither. Versions are compared
 * first, then the platform entry is picked and its fields checked. The signature is only carried
 * along here, not verified.
 */
#include <nlohmann/json.hpp>

#include "updates/semver.hpp"
#include "updates/updater.hpp"

namespace ruvel::updates {
namespace {

// A missing field and one of the wrong type both give "", so callers need only test for empty.
std::string text_field(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

CheckOutcome evaluate_manifest(const std::string& body, const UpdaterSettings& settings) {
  CheckOutcome out;
  // The false argument turns parse exceptions off; bad JSON comes back as a discarded value.
  auto manifest = nlohmann::json::parse(body, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    out.error = "manifest pembaruan bukan objek JSON";
    return out;
  }
  std::string version = text_field(manifest, "version");
  auto announced = parse_semver(version);
  if (!announced) {
    out.error = "manifest pembaruan tidak memuat versi yang valid";
    return out;
  }
  auto running = parse_semver(settings.current_version);
  if (!running) {
    out.error = "versi yang berjalan bukan versi semantik: " + settings.current_version;
    return out;
  }
  // Returns with neither offer nor error. As this precedes the platform lookup, a manifest for the
  // running version may lack platforms.
  if (compare_semver(*announced, *running) <= 0) return out;  // nothing newer; no downgrades

  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) {
    out.error = "manifest pembaruan tidak memuat platforms";
    return out;
  }
  const nlohmann::json* entry = nullptr;
  // The more specific key wins: target "linux-x86_64" tries "linux-x86_64-appimage" first. A key
  // that exists but holds no object is an error, with no fallback to the second.
  for (const auto& name : {settings.target + "-appimage", settings.target}) {
    auto it = platforms->find(name);
    if (it != platforms->end()) {
      // Points into manifest, which must outlive its use.
      entry = &*it;
      break;
    }
  }
  if (entry == nullptr || !entry->is_object()) {
    out.error = "manifest pembaruan tidak memuat entri untuk " + settings.target;
    return out;
  }
  UpdateOffer offer;
  offer.url = text_field(*entry, "url");
  offer.signature = text_field(*entry, "signature");
  if (offer.url.empty()) {
    out.error = "entri manifest pembaruan untuk " + settings.target + " tidak memuat url";
    return out;
  }
  if (offer.signature.empty()) {
    out.error = "entri manifest pembaruan untuk " + settings.target + " tidak memuat signature";
    return out;
  }
  if (offer.url.rfind("https://", 0) != 0) {
    out.error = "url pembaruan bukan alamat https";
    return out;
  }
  offer.current_version = settings.current_version;
  offer.version = version;
  // Date and notes are optional and stay empty when absent.
  offer.date = text_field(manifest, "pub_date");
  offer.notes = text_field(manifest, "notes");
  out.offer = std::move(offer);
  return out;
}

}  // namespace ruvel::updates
