// Reads the exact examples under tests/fixtures/proto/.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace proto::fixtures {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/proto/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace proto::fixtures
