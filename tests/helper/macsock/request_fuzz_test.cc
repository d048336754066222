// Mutated requests through the path a caller's bytes take in the daemon: read off a socket with
// their writer's credentials, decoded, checked as records, encoded again. It runs a few seconds
// in CI from a fixed seed; run it longer by hand, under the sanitizers, with
//   TOLVO_FUZZ_SECONDS=600 TOLVO_FUZZ_SEED=$RANDOM
//   build/asan/tests/helper/macsock/macsock_fuzz_test
// A failure prints the seed and the input that failed, written out as C escapes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/framing.h"
#include "json/json.h"
#include "ipc/records.h"
#include "macsock/message.h"

namespace macsock {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/ipc/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Valid requests of every op.
std::vector<std::string> Seeds() {
  const std::string start = Fixture("start-full.json");
  return {
      R"({"v":1,"op":"state"})",
      R"({"v":1,"op":"state","ack":"QRSTUVWXYZ234567ABCDEFGHIJ"})",
      R"({"v":1,"op":"open"})",
      R"({"v":1,"op":"stop"})",
      R"({"v":1,"op":"start","start":)" + Fixture("start-minimal.json") + "}",
      R"({"v":1,"op":"start","start":)" + start + "}",
      Fixture("request-start.json"),
      Fixture("request-update.json"),
      Fixture("request-vault.json"),
      R"({"v":1,"op":"vault","vault":{"all":true}})",
  };
}

// Pieces that JSON decoders trip on.
const std::vector<std::string> kTokens = {
    "{",
    "}",
    "[",
    "]",
    "\"",
    ",",
    ":",
    "null",
    "true",
    "false",
    "0",
    "-0",
    "1e309",
    "-1",
    "18446744073709551616",
    "9223372036854775807",
    "0.5",
    "\\u0000",
    "\\ud800",
    "\\\"",
    "\xff",
    "\xc3\x28",
    "\"V\":1",
    "\"OP\":\"vault\"",
    "{\"a\":{\"b\":[[[]]]}}",
    "\"\"",
    "\"2026-12-01T10:00:00.123456789Z\"",
    "\"AAECAw==\"",
    "\"AAECAw=\"",
    "        ",
};

class Mutator {
 public:
  Mutator(unsigned seed, std::vector<std::string> seeds) : rng_(seed), seeds_(std::move(seeds)) {}

  std::string Next() {
    std::string s = Pick(seeds_);
    const int rounds = 1 + Below(6);
    for (int i = 0; i < rounds; ++i) Mutate(s);
    if (s.size() > kMax) s.resize(kMax);
    return s;
  }

 private:
  static constexpr std::size_t kMax = 48 * 1024;  // well inside a socket's buffer

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::size_t At(const std::string& s) {
    return std::uniform_int_distribution<std::size_t>(0, s.size())(rng_);
  }
  const std::string& Pick(const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

  void Mutate(std::string& s) {
    switch (Below(7)) {
      case 0:  // flip a byte
        if (!s.empty()) s[At(s) % s.size()] ^= static_cast<char>(1 + Below(255));
        break;
      case 1:  // insert a token
        s.insert(At(s), Pick(kTokens));
        break;
      case 2: {  // remove a run
        const std::size_t from = At(s);
        s.erase(from, static_cast<std::size_t>(Below(16)));
        break;
      }
      case 3: {  // repeat a run
        const std::size_t from = At(s);
        const std::string run = s.substr(from, static_cast<std::size_t>(1 + Below(64)));
        const int times = 1 + Below(8);
        for (int i = 0; i < times; ++i) s.insert(from, run);
        break;
      }
      case 4: {  // splice in part of another request
        const std::string& other = Pick(seeds_);
        const std::size_t from = At(other);
        s.insert(At(s), other.substr(from, static_cast<std::size_t>(Below(256))));
        break;
      }
      case 5: {  // change the case of a run (member names are read without regard to case)
        const std::size_t from = At(s);
        for (std::size_t i = from; i < s.size() && i < from + 8; ++i) {
          const char c = s[i];
          if (c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 'a' + 'A');
        }
        break;
      }
      case 6: {  // many members in one object
        std::string members;
        const int n = Below(2000);
        for (int i = 0; i < n; ++i) members += ",\"m" + std::to_string(Below(50)) + "\":null";
        const auto brace = s.find('{');
        if (brace != std::string::npos) s.insert(brace + 1, "\"x\":0" + members + ",");
        break;
      }
    }
  }

  std::mt19937 rng_;
  std::vector<std::string> seeds_;
};

std::string Escaped(const std::string& s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

unsigned EnvNumber(const char* name, unsigned otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? static_cast<unsigned>(std::strtoul(v, nullptr, 10))
                                    : otherwise;
}

// Sends `input` and a newline from one end of a socket pair and reads it at the other as the
// server does; the decoded request, when the input is one.
void Check(const std::string& input) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  sys::Conn server{sys::Fd(fds[0])};
  sys::Conn client{sys::Fd(fds[1])};
  const int on = 1;
  ASSERT_EQ(::setsockopt(server.Native(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)), 0);
  server.SetTimeout(std::chrono::seconds(5));
  ASSERT_TRUE(client.WriteAll(input + "\n"));
  client.Close();

  auto message = ReadMessage(server);
  ASSERT_TRUE(message) << message.error().text;
  const auto nl = input.find('\n');
  EXPECT_EQ(message->line, input.substr(0, nl) + "\n");
  ASSERT_EQ(message->writers.size(), 1U);
  EXPECT_EQ(message->writers[0].pid, static_cast<std::uint32_t>(::getpid()));

  auto request = json::Decode<ipc::Request>(message->line);
  if (!request) return;
  // What the daemon checks before acting on a record.
  if (request->start) (void)ipc::ValidStart(*request->start);
  if (request->update) (void)ipc::ValidUpdate(*request->update);
  if (request->vault) (void)ipc::ValidVault(*request->vault);
  // A decoded request encodes to the same record, and encoding is stable.
  const std::string encoded = json::Encode(*request);
  auto again = json::Decode<ipc::Request>(encoded);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(*again, *request);
  EXPECT_EQ(json::Encode(*again), encoded);
}

TEST(RequestFuzz, MutatedRequestsAreReadAndDecodedSafely) {
  const unsigned seed = EnvNumber("TOLVO_FUZZ_SEED", 20261216);
  const auto budget = std::chrono::seconds(EnvNumber("TOLVO_FUZZ_SECONDS", 3));
  const auto seeds = Seeds();
  for (const auto& s : seeds) {
    ASSERT_TRUE(json::Decode<ipc::Request>(s)) << "seed does not decode: " << s;
  }
  Mutator mutator(seed, seeds);
  const auto end = std::chrono::steady_clock::now() + budget;
  int runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::string input = mutator.Next();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", input " + std::to_string(runs) + ": \"" +
                 Escaped(input) + "\"");
    Check(input);
    ++runs;
    if (HasFailure()) break;
  }
  std::cout << "inputs: " << runs << ", seed " << seed << '\n';
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace macsock
