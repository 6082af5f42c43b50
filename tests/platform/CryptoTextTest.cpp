/*
 * Checks digests, random identifiers, authenticated encryption, UTF-8 handling and form encoding
 * against fixed expectations. The encryption test seals one message and then opens it with one
 * thing altered at a time, while the text tests run tables of valid and malformed input.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/platform/Crypto.h"
#include "engine/platform/FormEncoding.h"
#include "engine/platform/Utf8.h"

namespace engine {
namespace {

TEST(CryptoTest, Md5KnownDigests) {
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  // Expected value from: printf 'ブロンデルでスウィッシュ！' | md5sum
  EXPECT_EQ(Md5Hex("ブロンデルでスウィッシュ！"), "a2f101d6fc1747f03cb87aed29097957");
}

TEST(CryptoTest, UuidsAreVersion4AndUnique) {
  // The fixed 4 is the version digit, and [89ab] holds the two variant bits that every version 4
  // UUID carries.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = RandomUuid();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  // The set drops repeats, so 1000 entries after 1000 insertions means no identifier came twice.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(CryptoTest, GcmRejectsAnyChange) {
  AesKey key{};
  key[0] = 1;
  GcmNonce nonce{};
  std::vector<std::uint8_t> plain = {'s', 'e', 'c', 'r', 'e', 't'};
  auto sealed = AesGcmSeal(key, nonce, plain, "hdr");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(AesGcmOpen(key, nonce, sealed->data(), sealed->size(), "hdr"), plain);
  // The header is authenticated although it is not part of the plaintext, so changing its case
  // alone must make opening fail.
  EXPECT_EQ(AesGcmOpen(key, nonce, sealed->data(), sealed->size(), "HDR"), std::nullopt);
  AesKey other = key;
  // Changing the last of the 32 key bytes shows that the whole key takes part.
  other[31] = 9;
  EXPECT_EQ(AesGcmOpen(other, nonce, sealed->data(), sealed->size(), "hdr"), std::nullopt);
  (*sealed)[0] ^= 1;
  EXPECT_EQ(AesGcmOpen(key, nonce, sealed->data(), sealed->size(), "hdr"), std::nullopt);
  // Three bytes are fewer than a 16-byte GCM tag, so the length has to be checked before a tag is
  // split off.
  EXPECT_EQ(AesGcmOpen(key, nonce, sealed->data(), 3, "hdr"), std::nullopt);
}

TEST(Utf8Test, ValidityAndUtf16Length) {
  struct Case {
    std::string text;
    bool valid;
    std::size_t utf16;
  };
  const Case cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"ブロンデル", true, 5},
      {"é", true, 1},
      {"\xF0\x9F\x8F\x80", true, 2},  // U+1F3C0 basketball: a surrogate pair
      {"a\xF0\x9F\x8F\x80z", true, 4},
      {"\xC0\xAF", false, 2},          // overlong "/"
      {"\xED\xA0\x80", false, 3},      // a UTF-16 surrogate written as UTF-8
      {"\xF4\x90\x80\x80", false, 4},  // above U+10FFFF
      {"\xE3\x81", false, 2},          // cut short
      {"\xFF", false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    // Malformed text still gets a length, one unit for each byte in these cases: the cut-short
    // "\xE3\x81" counts 2.
    EXPECT_EQ(Utf16Length(c.text), c.utf16) << c.text;
  }
}

TEST(FormEncodingTest, OrderUtf8AndEmptyValues) {
  std::vector<FormField> fields = {{"diu", "12345"}, {"name", "ブロ ンデル"},
                                   {"empty", ""},    {"sym", "a+b&c=d/e?f%~*-._"},
                                   {"rand", "0f8e"}, {"ck", "abc"}};
  // A space becomes "+", while a real plus sign becomes %2B, so the two stay distinct. The
  // characters * - . _ pass unescaped but ~ does not.
  EXPECT_EQ(EncodeForm(fields),
            "diu=12345&name=%E3%83%96%E3%83%AD+%E3%83%B3%E3%83%87%E3%83%AB&empty="
            "&sym=a%2Bb%26c%3Dd%2Fe%3Ff%25%7E*-._&rand=0f8e&ck=abc");
  EXPECT_EQ(EncodeForm({}), "");
  // One field with empty name and value still yields "=", unlike a form without fields.
  EXPECT_EQ(EncodeForm({{"", ""}}), "=");
}

}  // namespace
}  // namespace engine
