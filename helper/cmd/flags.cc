/*
 * Parses command-line flags straight into variables the caller owns. Text and Bool register a flag
 * together with a setter that holds the caller's pointer, so targets must outlive Parse. Parse
 * walks the arguments, looks each flag up with Find and runs its setter at once; flags ahead of a
 * faulty one have therefore already been stored. The arguments after the flags are kept for Args
 * when parsing succeeds.
 */
#include "cmd/flags.h"

#include <algorithm>
#include <ostream>

namespace cmd {

void FlagSet::Text(const std::string& name, std::string* target, const std::string& usage) {
  flags_.push_back({name, usage, false, [target](const std::string& v) {
                      *target = v;
                      return true;
                    }});
}

void FlagSet::Bool(const std::string& name, bool* target, const std::string& usage) {
  flags_.push_back(
      {name, usage, true, [target](const std::string& v) {
         // The spellings strconv.ParseBool accepts.
         static const std::vector<std::string> yes{"1", "t", "T", "true", "TRUE", "True"};
         static const std::vector<std::string> no{"0", "f", "F", "false", "FALSE", "False"};
         if (std::find(yes.begin(), yes.end(), v) != yes.end()) {
           *target = true;
         } else if (std::find(no.begin(), no.end(), v) != no.end()) {
           *target = false;
         } else {
           return false;
         }
         return true;
       }});
}

// With a name registered twice the first definition wins here, though PrintUsage lists both.
const FlagSet::Flag* FlagSet::Find(const std::string& name) const {
  for (const auto& f : flags_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

void FlagSet::PrintUsage(std::ostream& out) const {
  out << "Usage of " << name_ << ":\n";
  std::vector<const Flag*> sorted;
  for (const auto& f : flags_) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  for (const Flag* f : sorted) {
    // "  -v" is 4 characters and keeps its usage beside it; "  -app string" is 13 and moves it to
    // the next line.
    std::string line = "  -" + f->name;
    if (!f->boolean) line += " string";
    // One-letter boolean flags keep their usage on the same line.
    if (line.size() <= 4) {
      line += "\t";
    } else {
      line += "\n    \t";
    }
    out << line << f->usage << "\n";
  }
}

std::optional<int> FlagSet::Parse(const std::vector<std::string>& args, std::ostream& err) {
  auto fail = [&](const std::string& what) {
    err << what << "\n";
    PrintUsage(err);
    return 2;
  };
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" or a word without a dash ends the flags and stays among the remaining arguments.
    if (a.size() < 2 || a[0] != '-') break;
    std::size_t dashes = 1;
    if (a[1] == '-') {
      if (a.size() == 2) {  // "--" ends the flags
        ++i;
        break;
      }
      dashes = 2;
    }
    std::string name = a.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail("bad flag syntax: " + a);
    std::optional<std::string> value;
    // Splits at the first "=": "-app=a=b" gives "a=b", and "-app=" gives an empty value that still
    // counts as provided.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Flag* flag = Find(name);
    if (flag == nullptr) {
      // Reached when no flag of that name is registered, so a program may define its own "h".
      if (name == "help" || name == "h") {
        PrintUsage(err);
        return 0;
      }
      return fail("flag provided but not defined: -" + name);
    }
    if (flag->boolean) {
      // A boolean does not take the next argument: "-v false" sets true and leaves "false" as the
      // first remaining argument.
      if (!flag->set(value.value_or("true"))) {
        return fail("invalid boolean value \"" + *value + "\" for -" + name + ": parse error");
      }
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) return fail("flag needs an argument: -" + name);
      // The next argument is taken whatever it looks like: "-app -x" stores "-x".
      value = args[++i];
    }
    flag->set(*value);
  }
  rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return std::nullopt;
}

}  // namespace cmd
