/*
 * Loads the allowed app from app.json and converts it to and from JSON. ReadConf bounds the size
 * before decoding, and passes on a decoding error unchanged.
 */
#include "macsock/conf.h"

#include <fstream>

namespace macsock {
namespace {

// app.json holds two short texts; anything this long is not one.
constexpr std::streamsize kMaxConf = 64 * 1024;

}  // namespace

json::Value ToJSON(const Allowed& r) {
  return json::Writer{}.Text("exe", r.exe).Text("cdhash", r.cdhash).Take();
}

base::Result<void> FromJSON(const json::Value& v, Allowed& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Text("exe", r.exe).Text("cdhash", r.cdhash).Finish();
}

base::Result<Allowed> ReadConf(const sys::Paths& paths) {
  const auto path = paths.AppJSON();
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Fail("open " + path.string() + ": cannot read");
  // The extra byte tells a full file from an overlong one: 65536 bytes are accepted, while reading
  // 65537 means too long. A shorter file sets eofbit and failbit, so only bad() signals a read
  // error.
  std::string text(static_cast<std::size_t>(kMaxConf) + 1, '\0');
  in.read(text.data(), kMaxConf + 1);
  if (in.bad()) return base::Fail("read " + path.string() + ": failed");
  if (in.gcount() > kMaxConf) return base::Fail("read " + path.string() + ": too long");
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto allowed = json::Decode<Allowed>(text);
  if (!allowed) return std::unexpected(allowed.error());
  if (allowed->exe.empty() || allowed->cdhash.empty()) return base::Fail("no app");
  return allowed;
}

}  // namespace macsock
