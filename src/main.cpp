#include "shell/application.hpp"

int main(int argc, char** argv) { return ruvel::shell::run_application(argc, argv); }
