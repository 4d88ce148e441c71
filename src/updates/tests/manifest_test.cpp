/*
 * Judges manifest texts built in memory, without a server, keys or files. A table pairs each body
 * with the expected error and whether an update is offered, measured against an installed 0.1.21
 * on linux-x86_64. A second test covers which entry wins when two fit and which fields reach the
 * offer.
 */
#include <gtest/gtest.h>

#include "updates/updater.hpp"

namespace ruvel::updates {
namespace {

// The public key can stay empty, because evaluate_manifest offers an update without looking at it.
UpdaterSettings settings() { return {"https://127.0.0.1/x", "", "0.1.21", "linux-x86_64", {}}; }

std::string manifest(const std::string& version, const std::string& platforms) {
  return R"({"version":")" + version +
         R"(","notes":"Perbaikan struk","pub_date":"2026-12-01T10:00:00Z","platforms":)" +
         platforms + "}";
}

// The signature is carried along but not verified at this stage, so it need not belong to a real
// file.
const std::string kEntry = R"({"url":"https://h/app.AppImage","signature":"c2ln"})";

TEST(Manifest, OffersOnlyAStrictlyNewerVersionForThisTarget) {
  struct Case {
    const char* name;
    std::string body;
    // False with an empty error is the normal answer when there is nothing newer.
    bool offered;
    std::string error;  // expected text, empty when the check works
  };
  // A missing target counts as an error only for a newer version: 0.1.21 with no platforms inside
  // is fine, while 0.1.22 without a fitting entry is refused.
  const Case cases[] = {
      {"same version", manifest("0.1.21", R"({"linux-x86_64":)" + kEntry + "}"), false, ""},
      {"older version", manifest("0.1.20", R"({"linux-x86_64":)" + kEntry + "}"), false, ""},
      {"same version without target", manifest("0.1.21", "{}"), false, ""},
      {"newer", manifest("0.1.22", R"({"linux-x86_64":)" + kEntry + "}"), true, ""},
      {"newer, AppImage entry", manifest("0.1.22", R"({"linux-x86_64-appimage":)" + kEntry + "}"),
       true, ""},
      {"other targets only",
       manifest("0.1.22", R"({"windows-x86_64":)" + kEntry + R"(,"linux-aarch64":)" + kEntry + "}"),
       false, "manifest pembaruan tidak memuat entri untuk linux-x86_64"},
      {"no url", manifest("0.1.22", R"({"linux-x86_64":{"signature":"c2ln"}})"), false,
       "entri manifest pembaruan untuk linux-x86_64 tidak memuat url"},
      {"no signature", manifest("0.1.22", R"({"linux-x86_64":{"url":"https://h/a"}})"), false,
       "entri manifest pembaruan untuk linux-x86_64 tidak memuat signature"},
      {"plain http url",
       manifest("0.1.22", R"({"linux-x86_64":{"url":"http://h/a","signature":"c2ln"}})"), false,
       "url pembaruan bukan alamat https"},
      {"no platforms", R"({"version":"0.1.22"})", false,
       "manifest pembaruan tidak memuat platforms"},
      {"bad version", manifest("0.1", "{}"), false,
       "manifest pembaruan tidak memuat versi yang valid"},
      {"not json", "<html>", false, "manifest pembaruan bukan objek JSON"},
  };
  for (const auto& c : cases) {
    auto out = evaluate_manifest(c.body, settings());
    EXPECT_EQ(out.error, c.error) << c.name;
    EXPECT_EQ(out.offer.has_value(), c.offered) << c.name;
  }
}

TEST(Manifest, PrefersTheAppImageEntryAndCarriesTheReleaseFields) {
  // The general entry comes first in the text, so taking the first match would give the wrong url.
  auto body =
      manifest("0.1.22", R"({"linux-x86_64":{"url":"https://h/deb","signature":"a"},)"
                         R"("linux-x86_64-appimage":{"url":"https://h/img","signature":"b"}})");
  auto out = evaluate_manifest(body, settings());
  // Stops here without an offer, since the lines below read through it.
  ASSERT_TRUE(out.offer) << out.error;
  EXPECT_EQ(out.offer->url, "https://h/img");
  EXPECT_EQ(out.offer->signature, "b");
  EXPECT_EQ(out.offer->version, "0.1.22");
  EXPECT_EQ(out.offer->current_version, "0.1.21");
  EXPECT_EQ(out.offer->notes, "Perbaikan struk");
  EXPECT_EQ(out.offer->date, "2026-12-01T10:00:00Z");
}

}  // namespace
}  // namespace ruvel::updates
