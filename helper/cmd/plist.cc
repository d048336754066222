#include "cmd/plist.h"

#include <charconv>

namespace cmd {
namespace {

// Undoes the five predefined XML entities and decimal or hex character references
// of ASCII characters; anything else makes the text unreadable.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const auto end = s.find(';', i);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = s.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      unsigned code = 0;
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      const auto [end_ptr, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (digits.empty() || ec != std::errc() || end_ptr != digits.data() + digits.size() ||
          code == 0 || code > 0x7F) {
        return std::nullopt;
      }
      out += static_cast<char>(code);
    } else {
      return std::nullopt;
    }
    i = end;
  }
  return out;
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string LaunchdJob(const sys::Paths& paths) {
  const std::string exe = paths.InstalledBinary().string();
  const std::string log = paths.Log().string();
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "\t<key>Label</key><string>org.tolvo.helper</string>\n"
         "\t<key>ProgramArguments</key><array><string>" +
         exe +
         "</string><string>daemon</string></array>\n"
         "\t<key>RunAtLoad</key><true/>\n"
         "\t<key>KeepAlive</key><true/>\n"
         "\t<key>ThrottleInterval</key><integer>2</integer>\n"
         "\t<key>StandardErrorPath</key><string>" +
         log +
         "</string>\n"
         "</dict>\n"
         "</plist>\n";
}

std::optional<std::string> PlistString(std::string_view xml, std::string_view key) {
  // Only the top-level dict is searched: nested dicts and arrays are skipped whole.
  const auto open = xml.find("<dict>");
  if (open == std::string_view::npos || xml.find("<plist") > open) return std::nullopt;
  std::size_t pos = open + 6;
  int depth = 0;
  while (pos < xml.size()) {
    const auto lt = xml.find('<', pos);
    if (lt == std::string_view::npos) return std::nullopt;
    const auto gt = xml.find('>', lt);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
    if (tag == "dict" || tag == "array") {
      ++depth;
    } else if (tag == "/dict" || tag == "/array") {
      if (depth == 0) return std::nullopt;  // the end of the top-level dict
      --depth;
    } else if (tag == "key" && depth == 0) {
      const auto close = xml.find("</key>", pos);
      if (close == std::string_view::npos) return std::nullopt;
      auto name = Unescape(xml.substr(pos, close - pos));
      pos = close + 6;
      if (!name || *name != key) continue;
      while (pos < xml.size() && Space(xml[pos])) ++pos;
      if (xml.substr(pos, 8) != "<string>") return std::nullopt;
      pos += 8;
      const auto end = xml.find("</string>", pos);
      if (end == std::string_view::npos) return std::nullopt;
      return Unescape(xml.substr(pos, end - pos));
    }
  }
  return std::nullopt;
}

}  // namespace cmd
