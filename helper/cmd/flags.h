// A small flag set with the command-line behaviour of Go's "flag" package.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cmd {

class FlagSet {
 public:
  explicit FlagSet(std::string name) : name_(std::move(name)) {}

  void Text(const std::string& name, std::string* target, const std::string& usage);
  void Bool(const std::string& name, bool* target, const std::string& usage);

  // Parses flags up to the first non-flag argument or "--". On an undefined or
  // malformed flag, writes the fault and the usage to err and answers 2; on
  // "-h"/"-help", writes the usage and answers 0; on success answers none.
  std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& err);

  [[nodiscard]] const std::vector<std::string>& Args() const { return rest_; }
  void PrintUsage(std::ostream& out) const;

 private:
  struct Flag {
    std::string name;
    std::string usage;
    bool boolean = false;
    std::function<bool(const std::string&)> set;
  };
  const Flag* Find(const std::string& name) const;

  std::string name_;
  std::vector<Flag> flags_;
  std::vector<std::string> rest_;
};

}  // namespace cmd
