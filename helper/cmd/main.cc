// Entry point of tolvo-helper.
#include <iostream>
#include <string>
#include <vector>

#include "cmd/platform.h"
#include "cmd/verbs.h"
#include "sys/paths.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const sys::Paths paths;
  return cmd::Main(args, {paths.Socket(), std::cout, std::cerr, cmd::SystemActions()});
}
