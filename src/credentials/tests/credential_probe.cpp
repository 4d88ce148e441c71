// Prints "ok <json>" or "error <text>" for one credential command.
#include "credentials/credential_commands.hpp"

#include <iostream>
#include <string>

// The exit status is 2 for wrong usage and 0 otherwise, even when the command failed. Callers must
// read the first word of the output.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: ruvel_credential_probe get|set|delete ACCOUNT [VALUE]\n";
    return 2;
  }
  const std::string command = argv[1];
  const std::string account = argv[2];
  // Stays in place when none of the branches below matches.
  ruvel::CommandResult result = ruvel::CommandResult::failure("unknown command");
  if (command == "get") {
    result = ruvel::credentials::secure_get(account);
  } else if (command == "set") {
    result = ruvel::credentials::secure_set(account, argc > 3 ? argv[3] : "");
  } else if (command == "delete") {
    result = ruvel::credentials::secure_delete(account);
  }
  if (result.ok()) {
    // dump() escapes line breaks inside the value, so the answer stays on one line.
    std::cout << "ok " << result.value().dump() << "\n";
  } else {
    std::cout << "error " << result.error() << "\n";
  }
  return 0;
}
