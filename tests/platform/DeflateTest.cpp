// zlib streams and base64 for records that travel: what goes in comes out, and a stream that
// is damaged, cut short, followed by other bytes or larger than allowed comes out as nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Deflate.h"

TEST(Deflate, RoundTripsAndRefusesDamagedOrOversizedStreams) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>(i % 7 == 0 ? i & 0xFF : 'a');
  const std::string stream = engine::Deflate(text);
  ASSERT_FALSE(stream.empty());
  EXPECT_LT(stream.size(), text.size() / 4);
  EXPECT_EQ(engine::Inflate(stream, text.size()), text);
  EXPECT_FALSE(engine::Inflate(stream, text.size() - 1)) << "one byte over the cap";
  EXPECT_FALSE(engine::Inflate(stream.substr(0, stream.size() - 1), text.size())) << "cut short";
  EXPECT_FALSE(engine::Inflate(stream + "x", text.size())) << "bytes after the stream";
  std::string damaged = stream;
  damaged[damaged.size() / 2] ^= 0x55;
  EXPECT_FALSE(engine::Inflate(damaged, text.size())) << "a damaged stream";
  EXPECT_FALSE(engine::Inflate("", 10));
  // A bomb: 1 MB of zeros in a kilobyte, against a 64 KiB cap.
  EXPECT_FALSE(engine::Inflate(engine::Deflate(std::string(1 << 20, '\0')), 64 << 10));
}

TEST(Deflate, Base64UrlRoundTripsAndRefusesWhatNoEncodingGives) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                  std::string("\xff\xfe\x00\x01", 4), std::string(1000, '\xfb')}) {
    const std::string text = engine::Base64UrlEncode(bytes);
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(engine::Base64UrlDecode(text), bytes);
  }
  EXPECT_EQ(engine::Base64UrlEncode("\xfb\xff"), "-_8");
  for (const char* bad : {"a", "ab=", "a+bc", "a/bc", "ab c", "Zm9=", "Zh"})
    EXPECT_FALSE(engine::Base64UrlDecode(bad)) << bad;
}
