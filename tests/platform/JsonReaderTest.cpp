/*
 * Checks how typed reads from JSON text fill a record whose members already hold defaults. A read
 * that finds no usable value leaves its target untouched, so a partial answer is still a valid
 * one, while text that is not a JSON object fails as a whole. Nested objects come back as readers
 * of their own and are read the same way.
 */
#include <gtest/gtest.h>

#include "engine/platform/JsonReader.h"

namespace engine {
namespace {

// The shape of the game's answer records: defaults for whatever the answer lacks.
struct Answer {
  int errcd = 0;
  std::string userid;
  float rate = 1.5f;
  std::int64_t ticks = 0;
  std::vector<int> listScore;
  std::vector<std::string> listName;
  std::vector<float> weights;

  // The results of the single reads are dropped on purpose of the defaults: an absent or mistyped
  // field does not make the record fail. False means the text did not parse as an object, and then
  // no member has been touched.
  bool ReadFrom(std::string_view text) {
    JsonReader r;
    if (!r.ParseObject(text)) return false;
    r.Read("errcd", errcd);
    r.Read("userid", userid);
    r.Read("rate", rate);
    r.Read("ticks", ticks);
    r.Read("list_score", listScore);
    r.Read("list_username", listName);
    r.Read("weights", weights);
    return true;
  }
};

TEST(JsonReaderTest, PresentFieldsFillAndMissingKeepDefaults) {
  Answer a;
  ASSERT_TRUE(a.ReadFrom(R"({"errcd": 3, "list_score": [10, 20], "list_username": ["a", ""],
                             "ticks": 639012345678901234, "unknown": {"x": 1}})"));
  EXPECT_EQ(a.errcd, 3);
  EXPECT_EQ(a.userid, "");
  EXPECT_EQ(a.rate, 1.5f);
  // This value lies above 2^53 and is not a multiple of 128, so a detour through a double would
  // change it.
  EXPECT_EQ(a.ticks, 639012345678901234);
  EXPECT_EQ(a.listScore, (std::vector<int>{10, 20}));
  EXPECT_EQ(a.listName, (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(a.weights.empty());
}

TEST(JsonReaderTest, WrongTypesAndOutOfRangeLeaveTheDefault) {
  Answer a;
  // The list starts non-empty so that clearing it shows up as well as filling it with the leading
  // 1.
  a.listScore = {7};
  ASSERT_TRUE(a.ReadFrom(R"({"errcd": "0", "userid": 12, "rate": "fast",
                             "list_score": [1, "two"], "weights": [1, 2.5],
                             "ticks": null})"));
  EXPECT_EQ(a.errcd, 0);
  EXPECT_EQ(a.userid, "");
  EXPECT_EQ(a.rate, 1.5f);
  EXPECT_EQ(a.listScore, (std::vector<int>{7}));  // a mixed array is not taken half-way
  EXPECT_EQ(a.weights, (std::vector<float>{1.0f, 2.5f}));
  JsonReader r;
  // 4294967296 is 2^32, whose low 32 bits are 0; a truncating read would turn 42 into 0.
  ASSERT_TRUE(r.Parse(R"({"big": 4294967296, "neg": -5})"));
  int v = 42;
  EXPECT_FALSE(r.Read("big", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(r.Read("neg", v));
  EXPECT_EQ(v, -5);
}

TEST(JsonReaderTest, MalformedTextReportsFalse) {
  for (const char* text : {"", "{", "{\"errcd\": }", "<html>500</html>", "[1, 2", "{'a': 1}"}) {
    Answer a;
    EXPECT_FALSE(a.ReadFrom(text)) << text;
    EXPECT_EQ(a.errcd, 0);
  }
  Answer a;
  EXPECT_FALSE(a.ReadFrom("[1, 2]"));  // valid JSON but not a record
}

TEST(JsonReaderTest, NestedRecords) {
  JsonReader r;
  ASSERT_TRUE(r.Parse(R"({"cfg": {"n": 6}, "rows": [{"n": 1}, 5, {"n": 2}]})"));
  auto cfg = r.Object("cfg");
  ASSERT_TRUE(cfg);
  int n = 0;
  EXPECT_TRUE(cfg->Read("n", n));
  EXPECT_EQ(n, 6);
  auto rows = r.Objects("rows");
  // The bare 5 is skipped, so index 1 is the third array element.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].Read("n", n));
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(r.Object("missing"));
}

}  // namespace
}  // namespace engine
