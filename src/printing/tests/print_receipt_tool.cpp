// Runs the print_receipt command once, as the host would: `print_receipt_tool PRINTER CONTENT`.
// Content escapes \n, \r, \\ and \xHH are expanded so a test can pass any bytes.
#include "printing/printer_commands.hpp"

#include <cstdio>
#include <string>

namespace {

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'n') {
      out += '\n';
    } else if (kind == 'r') {
      out += '\r';
    } else if (kind == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += kind;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PRINTER CONTENT\n", argv[0]);
    return 2;
  }
  const auto result = ruvel::printing::print_receipt(argv[1], unescape(argv[2]));
  if (!result.ok()) {
    std::fprintf(stderr, "print_receipt failed: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
