#include "core/app_update.h"

#include <QHashFunctions>

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void fileFields(Object& o, Record& f) {
  o.field("arch", f.arch).field("path", f.path).field("sha256", f.sha256).field("size", f.size);
}

template <typename Object, typename Record>
void releaseFields(Object& o, Record& r) {
  o.field("version", r.version)
      .field("build", r.build)
      .field("minOs", r.minOs)
      .field("storeUrl", r.storeUrl)
      .field("files", r.files)
      .field("notes", r.notes);
}

template <typename Object, typename Record>
void updateFields(Object& o, Record& u) {
  o.field("channel", u.channel)
      .field("build", u.build)
      .field("status", u.status)
      .field("latest", u.latest)
      .field("critical", u.critical)
      .field("forceAt", u.forceAt);
}

// A presence marker ahead of the value, so that absent and empty differ.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
  seed = qHashMulti(seed, value.has_value());
  return value ? qHashMulti(seed, *value) : seed;
}

}  // namespace

size_t qHash(const AppUpdateFile& f, size_t seed) noexcept {
  return qHashMulti(seed, f.arch, f.path, f.sha256, f.size);
}

size_t qHash(const AppRelease& r, size_t seed) noexcept {
  seed = qHashMulti(seed, r.version, r.build);
  seed = hashOptional(r.minOs, seed);
  seed = hashOptional(r.storeUrl, seed);
  for (const AppUpdateFile& file : r.files) seed = qHashMulti(seed, file);
  return qHashMulti(seed, r.notes);
}

size_t qHash(const AppUpdate& u, size_t seed) noexcept {
  seed = qHashMulti(seed, u.channel, u.build, u.status);
  seed = hashOptional(u.latest, seed);
  seed = qHashMulti(seed, u.critical);
  return hashOptional(u.forceAt, seed);
}

void readJSON(json::Object& o, AppUpdateFile& f) { fileFields(o, f); }
void writeJSON(json::ObjectWriter& o, const AppUpdateFile& f) { fileFields(o, f); }
void readJSON(json::Object& o, AppRelease& r) { releaseFields(o, r); }
void writeJSON(json::ObjectWriter& o, const AppRelease& r) { releaseFields(o, r); }
void readJSON(json::Object& o, AppUpdate& u) { updateFields(o, u); }
void writeJSON(json::ObjectWriter& o, const AppUpdate& u) { updateFields(o, u); }

}  // namespace core
