// Keeping code hashes per file: a changed stamp is hashed again, an unsettled file is not
// kept, failures are not kept, and the least recently used file goes first.
#include "macsock/hash_cache.h"

#include <gtest/gtest.h>
#include <ctime>

namespace macsock::testing {
namespace {

using std::chrono::seconds;

// A stamp of a file last changed an hour ago.
FileStamp Settled() {
  // time() counts whole seconds and the stamp holds nanoseconds, hence the factor. An hour is far
  // beyond the two-second settle time used below, so a hash under this stamp may be kept.
  const std::int64_t hour_ago =
      (static_cast<std::int64_t>(std::time(nullptr)) - 3600) * 1'000'000'000;
  return {.dev = 2049, .ino = 131, .size = 4096, .mtime_ns = hour_ago, .ctime_ns = hour_ago};
}

// Hashes as `text`, counting its calls.
struct CountingHasher {
  std::string text;
  int calls = 0;
  HashCache::Hasher Fn() {
    // The lambda holds a pointer to this object, so the object must outlive it. Functions from
    // several Fn() calls add to the same count.
    return [this]() -> base::Result<std::string> {
      ++calls;
      return text;
    };
  }
};

TEST(HashCache, AnyChangeOfTheStampIsHashedAgain) {
  struct Case {
    const char* name;
    void (*change)(FileStamp&);
  };
  const Case cases[] = {
      {"other device", [](FileStamp& s) { ++s.dev; }},
      {"new inode", [](FileStamp& s) { ++s.ino; }},
      {"other size", [](FileStamp& s) { ++s.size; }},
      {"written, same size", [](FileStamp& s) { s.mtime_ns += 1; }},
      {"times set back after a write", [](FileStamp& s) { s.ctime_ns += 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cache for each case, so the count of computed hashes starts from zero.
    HashCache cache;
    CountingHasher first{"first"}, second{"second"};
    const FileStamp stamp = Settled();
    EXPECT_EQ(cache.Get(stamp, first.Fn()), "first");
    EXPECT_EQ(cache.Get(stamp, second.Fn()), "first");  // kept
    // The text alone would not show whether the second hasher ran and was ignored; its count does.
    EXPECT_EQ(second.calls, 0);

    FileStamp changed = stamp;
    c.change(changed);
    EXPECT_EQ(cache.Get(changed, second.Fn()), "second");
    EXPECT_EQ(second.calls, 1);
    // One computation for the old stamp and one for the changed one; the kept answer in between
    // adds nothing.
    EXPECT_EQ(cache.Computed(), 2U);
  }
}

TEST(HashCache, ARecentlyChangedFileIsHashedEachTime) {
  HashCache cache(seconds(2));
  CountingHasher hasher{"h"};
  FileStamp fresh = Settled();
  // Only ctime is recent here and only mtime is ahead below, so either time alone must keep the
  // hash from being stored. Whole seconds can make the stamp look up to a second old, still inside
  // the two seconds.
  fresh.ctime_ns = static_cast<std::int64_t>(std::time(nullptr)) * 1'000'000'000;
  FileStamp future = Settled();
  future.mtime_ns = (static_cast<std::int64_t>(std::time(nullptr)) + 3600) * 1'000'000'000;
  for (const FileStamp& stamp : {fresh, future}) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cache.Get(stamp, hasher.Fn()), "h");
  }
  // Two stamps, each asked for twice, and no answer kept: 2 x 2 = 4.
  EXPECT_EQ(hasher.calls, 4);
}

TEST(HashCache, AFailureIsNotKept) {
  HashCache cache;
  int calls = 0;
  auto failing = [&]() -> base::Result<std::string> {
    ++calls;
    return base::Fail("read: gone");
  };
  EXPECT_FALSE(cache.Get(Settled(), failing));
  CountingHasher hasher{"h"};
  EXPECT_EQ(cache.Get(Settled(), hasher.Fn()), "h");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hasher.calls, 1);
}

TEST(HashCache, TheLeastRecentlyUsedFileGoesFirst) {
  HashCache cache(seconds(2), /*capacity=*/2);
  CountingHasher hasher{"h"};
  FileStamp a = Settled(), b = Settled(), c = Settled();
  b.ino += 1;
  c.ino += 2;
  (void)cache.Get(a, hasher.Fn());
  (void)cache.Get(b, hasher.Fn());
  (void)cache.Get(a, hasher.Fn());  // a used last: b goes when c comes
  (void)cache.Get(c, hasher.Fn());
  // a, b and c were hashed once each; the second request for a was answered from the cache and
  // made it newer than b.
  EXPECT_EQ(hasher.calls, 3);
  (void)cache.Get(a, hasher.Fn());
  (void)cache.Get(c, hasher.Fn());
  // Both are still kept, so b was the one dropped. Asking for b first would hash it, push out
  // another entry and spoil this check.
  EXPECT_EQ(hasher.calls, 3);
  (void)cache.Get(b, hasher.Fn());
  EXPECT_EQ(hasher.calls, 4);
}

}  // namespace
}  // namespace macsock::testing
