/*
 * Checks the script that hands a shop address and a printer name to the page. Each expected script
 * is built from a fixed wrapper around one object literal and compared whole, so key order and
 * spacing count too.
 */
#include <gtest/gtest.h>

#include "lib/demo_start.hpp"

#include <optional>
#include <string>

namespace ruvel::config {
namespace {

std::string script_with(const std::string& literal) {
  std::string script = "Object.defineProperty(window, \"ruvelDemoStart\", { value: Object.freeze(";
  script.append(literal).append(") });");
  return script;
}

TEST(DemoStartDevelopment, HandsTheGivenValuesToThePage) {
  struct Case {
    const char* shop;
    const char* printer;
    std::string literal;
  };
  // A null and an empty value both leave their key out; neither becomes an empty string in the
  // object.
  const Case cases[] = {
      {"https://127.0.0.1:8443", "ESC/POS Emulator (127.0.0.1:9100)",
       R"j({"shop":"https://127.0.0.1:8443","printer":"ESC/POS Emulator (127.0.0.1:9100)"})j"},
      {"https://127.0.0.1:8443", nullptr, R"j({"shop":"https://127.0.0.1:8443"})j"},
      {"", "ESC/POS Emulator (127.0.0.1:9100)",
       R"j({"printer":"ESC/POS Emulator (127.0.0.1:9100)"})j"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(demo_start_script(c.shop, c.printer), script_with(c.literal)) << c.literal;
  }
}

TEST(DemoStartDevelopment, NothingWhenNeitherValueIsGiven) {
  EXPECT_EQ(demo_start_script(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(demo_start_script("", ""), std::nullopt);
}

TEST(DemoStartDevelopment, AValueCannotLeaveItsStringLiteral) {
  // A quote, a backslash, a script end tag and the two line separators JavaScript
  // once refused inside strings all stay escaped text.
  const auto script =
      demo_start_script("\"); alert(1); (\"\\</script>\xE2\x80\xA8\xE2\x80\xA9", nullptr);
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(*script, script_with(R"j({"shop":"\"); alert(1); (\"\\</script>\u2028\u2029"})j"));
}

}  // namespace
}  // namespace ruvel::config
