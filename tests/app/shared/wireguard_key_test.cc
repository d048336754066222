// The device's X25519 keys: fresh ones, and the public half of a stored one.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "shared/wireguard_key.h"

namespace shared {
namespace {

TEST(WireGuardKey, ThePublicHalfFollowsTheStandard) {
  // RFC 7748, section 6.1: both parties' key pairs.
  const struct {
    const char* privateKey;
    const char* publicKey;
  } cases[] = {
      {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
       "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
      {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
       "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WireGuardKey::publicKey(QByteArray::fromHex(c.privateKey)),
              QByteArray::fromHex(c.publicKey));
  }
}

TEST(WireGuardKey, OnlyThirtyTwoBytesMakeAKey) {
  for (const qsizetype size : {0, 1, 31, 33, 64}) {
    EXPECT_EQ(WireGuardKey::publicKey(QByteArray(size, '\x07')), std::nullopt) << size;
  }
}

TEST(WireGuardKey, FreshKeysAreUsableAndDiffer) {
  const auto a = WireGuardKey::generate();
  const auto b = WireGuardKey::generate();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32);
  EXPECT_NE(*a, *b);
  const auto pub = WireGuardKey::publicKey(*a);
  ASSERT_TRUE(pub);
  EXPECT_EQ(pub->toBase64().size(), 44);
  EXPECT_NE(pub, WireGuardKey::publicKey(*b));
}

}  // namespace
}  // namespace shared
