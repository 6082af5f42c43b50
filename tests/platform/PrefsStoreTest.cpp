/*
 * Checks the preference store against real files in a fresh temporary folder, mostly by writing
 * with one store object, letting it go or flushing it, and opening another on the same folder.
 * What the second object reads shows what reached the disk. The tests cover durability across
 * processes, clean-up of leftover temporaries, file permissions, and recovery when the file or its
 * key no longer fits. The last tests read a separate, older JSON format, where unusable values
 * fall back to the caller's defaults.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/platform/Files.h"
#include "engine/platform/LegacyPrefs.h"
#include "engine/platform/PrefsStore.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

// The value needs more than 32 bits and is not exactly representable as a double, so a detour
// through either type would change it and fail the comparison.
constexpr std::int64_t kTicks = 639'012'345'678'901'234;  // a 2026 date in ticks

void FillAllTypes(PrefsStore& store) {
  store.SetInt("numOfTicketFree", -12);
  store.SetFloat("SEVolume", 0.7f);
  store.SetString("playerName", "ブロンデル選手 ✓");
  store.SetLong("dtGiftTime", kTicks);
}

// The defaults passed here all differ from what FillAllTypes writes, so a lost key cannot pass by
// accident. The float is compared exactly because storing it must not alter its value.
void ExpectAllTypes(const PrefsStore& store) {
  EXPECT_EQ(store.GetInt("numOfTicketFree", 10), -12);
  EXPECT_EQ(store.GetFloat("SEVolume", 0.5f), 0.7f);
  EXPECT_EQ(store.GetString("playerName", "x"), "ブロンデル選手 ✓");
  EXPECT_EQ(store.GetLong("dtGiftTime", 0), kTicks);
}

// The mask drops the file type bits and keeps the nine permission bits. EXPECT is used because
// gtest's ASSERT macros need a function that returns void.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(PrefsStoreTest, AllFourTypesRoundTripThroughTheFile) {
  test::TempDir dir;
  {
    PrefsStore store(dir.path());
    EXPECT_EQ(store.GetInt("numOfTicketFree", 10), 10);  // defaults while absent
    EXPECT_FALSE(store.HasKey("numOfTicketFree"));
    FillAllTypes(store);
    ExpectAllTypes(store);  // visible at once, before any flush
    EXPECT_TRUE(store.HasKey("playerName"));
    ASSERT_TRUE(store.Flush());
  }
  PrefsStore reopened(dir.path());
  ExpectAllTypes(reopened);
  // Entries are expected in byte order of their keys, where capitals sort before small letters:
  // SEVolume comes ahead of dtGiftTime.
  auto entries = reopened.Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "SEVolume");
  // Asking std::get for the type also checks that the entry kept its type, since a variant holding
  // another alternative throws.
  EXPECT_EQ(std::get<float>(entries[0].value), 0.7f);
  EXPECT_EQ(entries[1].key, "dtGiftTime");
  EXPECT_EQ(std::get<std::int64_t>(entries[1].value), kTicks);
  EXPECT_EQ(entries[2].key, "numOfTicketFree");
  EXPECT_EQ(std::get<std::int32_t>(entries[2].value), -12);
  EXPECT_EQ(entries[3].key, "playerName");
}

TEST(PrefsStoreTest, NothingReachesTheDiskBeforeAFlush) {
  test::TempDir dir;
  // This object stays alive until the end of the test, so its destructor cannot save the value
  // before the other store looks.
  PrefsStore writer(dir.path());
  writer.SetInt("PlayCnt", 3);
  EXPECT_EQ(writer.GetInt("PlayCnt"), 3);
  {
    PrefsStore other(dir.path());
    EXPECT_FALSE(other.HasKey("PlayCnt"));
  }
  ASSERT_TRUE(writer.Flush());
  PrefsStore after(dir.path());
  EXPECT_EQ(after.GetInt("PlayCnt"), 3);
}

// The parent reads the folder after the child has ended, so nothing held in the child's memory can
// help the result.
TEST(PrefsStoreTest, FlushAloneIsDurableForAnotherProcess) {
  test::TempDir dir;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit on this branch. Returning would run its copy of the TempDir
  // destructor, which removes the folder the parent is about to read, and would carry on with the
  // remaining tests in a second process.
  if (child == 0) {
    // _exit skips every destructor, so only Flush() can have put the values on disk.
    PrefsStore store(dir.path());
    FillAllTypes(store);
    // Set before Flush, so the parent expects to find it; the key set after Flush must be absent.
    store.SetInt("unflushed", 1);
    bool ok = store.Flush();
    store.SetInt("afterFlush", 1);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has meaning only if the child ended normally, so this is checked before
  // WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  PrefsStore store(dir.path());
  ExpectAllTypes(store);
  EXPECT_TRUE(store.HasKey("unflushed"));
  EXPECT_FALSE(store.HasKey("afterFlush"));
}

TEST(PrefsStoreTest, DeleteOneDeleteAllAndTypeMismatch) {
  test::TempDir dir;
  {
    PrefsStore store(dir.path());
    FillAllTypes(store);
    store.DeleteKey("SEVolume");
    EXPECT_FALSE(store.HasKey("SEVolume"));
    EXPECT_EQ(store.GetFloat("SEVolume", 0.25f), 0.25f);
    // A key read as another type gives the default rather than reinterpreted bits.
    EXPECT_EQ(store.GetInt("dtGiftTime", 5), 5);
    EXPECT_EQ(store.GetString("numOfTicketFree", "d"), "d");
    ASSERT_TRUE(store.Flush());
  }
  {
    PrefsStore store(dir.path());
    // Four keys were written and one deleted before the flush, so three remain. This shows that a
    // deletion is saved as well as a write.
    EXPECT_EQ(store.Entries().size(), 3u);
    // Emptying the store must also be saved: the file on disk still holds three entries until the
    // flush below replaces them.
    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_TRUE(store.Flush());
  }
  PrefsStore store(dir.path());
  EXPECT_TRUE(store.Entries().empty());
}

// The store is a temporary that dies at the end of its statement and Flush is never called, so
// only its destructor can have saved the value.
TEST(PrefsStoreTest, DestructionFlushesWhatWasWritten) {
  test::TempDir dir;
  { PrefsStore(dir.path()).SetInt("isMigratedVer3", 1); }
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("isMigratedVer3"), 1);
}

TEST(PrefsStoreTest, OpeningRemovesTheTemporariesOfEndedSavesOnly) {
  test::TempDir dir;
  { PrefsStore(dir.path()).SetInt("PlayCnt", 4); }
  // A process that has ended (its id free once reaped), and one that runs: the test's parent.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  // Until it is waited for, an ended child still occupies its process id and could pass for a
  // running one.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string stale = dir / ("prefs.bin.tmp-" + std::to_string(ended) + "-0");
  const std::string staleKey = dir / ("prefs.key.tmp-" + std::to_string(ended) + "-3");
  const std::string live = dir / ("prefs.bin.tmp-" + std::to_string(::getppid()) + "-1");
  // The prefix matches but the rest is not a process id and a number, so this file must be left
  // alone.
  const std::string notOurs = dir / "prefs.bin.tmp-notes";
  for (const std::string& file : {stale, staleKey, live, notOurs})
    ASSERT_TRUE(Files::WriteText(file, "half"));

  PrefsStore store(dir.path());
  EXPECT_EQ(store.GetInt("PlayCnt"), 4);
  EXPECT_FALSE(Files::Exists(stale));
  EXPECT_FALSE(Files::Exists(staleKey));
  EXPECT_TRUE(Files::Exists(live));
  EXPECT_TRUE(Files::Exists(notOurs));
}

TEST(PrefsStoreTest, KeyAndStoreAreOwnerOnlyEvenWithAPermissiveUmask) {
  test::TempDir dir;
  // With a mask of 0 the system removes no permission bits from new files, so the 0600 expected
  // below has to come from the store itself. The mask belongs to the whole process, which is why
  // the old one is put back before the checks.
  mode_t old = ::umask(0);
  {
    PrefsStore store(dir.path());
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Flush());
  }
  ::umask(old);
  EXPECT_EQ(ModeOf(dir / PrefsStore::kKeyFile), 0600u);
  EXPECT_EQ(ModeOf(dir / PrefsStore::kStoreFile), 0600u);
  // Loosens the key file on purpose. Opening the store again must tighten it to 0600 and still
  // read the saved value with that key.
  ASSERT_EQ(::chmod((dir / PrefsStore::kKeyFile).c_str(), 0644), 0);
  PrefsStore again(dir.path());
  EXPECT_EQ(again.GetInt("x"), 1);
  EXPECT_EQ(ModeOf(dir / PrefsStore::kKeyFile), 0600u);
}

TEST(PrefsStoreTest, StoreFileIsNotPlainText) {
  test::TempDir dir;
  {
    PrefsStore store(dir.path());
    store.SetString("UserID", "user-id-4242");
    ASSERT_TRUE(store.Flush());
  }
  auto text = Files::ReadText(dir / PrefsStore::kStoreFile);
  ASSERT_TRUE(text);
  // Both the key name and its value are searched for, since encoding only the values would still
  // reveal which settings exist.
  EXPECT_EQ(text->find("UserID"), std::string::npos);
  EXPECT_EQ(text->find("user-id-4242"), std::string::npos);
}

struct DamageCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it, a failing case would be printed as raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefsStoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Each case starts from a valid file, damages it and opens the store again. The bad file must be
// moved rather than copied: its old path is gone until the next flush writes a new store there.
// The final reopening shows that the new file is valid and was not set aside too.
TEST_P(PrefsStoreDamageTest, StartsFromDefaultsAndKeepsTheBadFileAside) {
  test::TempDir dir;
  {
    PrefsStore store(dir.path());
    FillAllTypes(store);
    ASSERT_TRUE(store.Flush());
  }
  std::string path = dir / PrefsStore::kStoreFile;
  auto bytes = *Files::ReadBytes(path);
  GetParam().damage(bytes);
  ASSERT_TRUE(Files::WriteBytes(path, bytes));

  {
    PrefsStore store(dir.path());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(store.GetInt("numOfTicketFree", 10), 10);
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(Files::ReadBytes(path + ".bad-1"), bytes);  // kept byte for byte
    // The store carries on: new values are saved and read back.
    store.SetInt("numOfTicketFree", 9);
    ASSERT_TRUE(store.Flush());
  }
  PrefsStore recovered(dir.path());
  EXPECT_EQ(recovered.GetInt("numOfTicketFree", 10), 9);
}

// Some cases change the length and others change bytes in place, so a length check alone cannot
// catch them all. The last lambda turns each name into part of the test's name, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Damage, PrefsStoreDamageTest,
                         ::testing::Values(DamageCase{"Empty", [](auto& b) { b.clear(); }},
                                           DamageCase{"Truncated", [](auto& b) { b.resize(b.size() / 2); }},
                                           DamageCase{"LastByteMissing", [](auto& b) { b.pop_back(); }},
                                           DamageCase{"OneBitFlipped",
                                                      [](auto& b) { b[b.size() / 2 + 4] ^= 0x01; }},
                                           DamageCase{"TagChanged", [](auto& b) { b.back() ^= 0x80; }},
                                           DamageCase{"VersionChanged", [](auto& b) { b[4] = 2; }},
                                           DamageCase{"NonceChanged", [](auto& b) { b[8] ^= 0xff; }},
                                           DamageCase{"Corrupted",
                                                      [](auto& b) {
                                                        // Overwrites every third byte from index 10 on with
                                                        // i * 7 reduced to eight bits: index 10 becomes 70,
                                                        // and index 37 becomes 259 - 256 = 3.
                                                        for (std::size_t i = 10; i < b.size(); i += 3)
                                                          b[i] = static_cast<std::uint8_t>(i * 7);
                                                      }},
                                           DamageCase{"NotAStoreAtAll",
                                                      [](auto& b) {
                                                        // The text carries a real key with 9999, so a store
                                                        // that accepted plain JSON would return that instead
                                                        // of the default 10.
                                                        std::string text = "{\"numOfTicketFree\": 9999}";
                                                        b.assign(text.begin(), text.end());
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsStoreTest, AnotherInstallationsKeyCannotOpenTheFile) {
  test::TempDir dir;
  {
    PrefsStore store(dir.path());
    FillAllTypes(store);
    ASSERT_TRUE(store.Flush());
  }
  // The store file itself is untouched here. Only the key differs, yet the result must be the same
  // as for a damaged file: no entries, and the old file kept aside.
  ASSERT_TRUE(Files::Remove(dir / PrefsStore::kKeyFile));  // a fresh key is made
  PrefsStore store(dir.path());
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_TRUE(Files::Exists(dir / (std::string(PrefsStore::kStoreFile) + ".bad-1")));
}

TEST(PrefsStoreTest, EveryBadFileGetsItsOwnName) {
  test::TempDir dir;
  std::string path = dir / PrefsStore::kStoreFile;
  ASSERT_TRUE(Files::WriteText(path, "junk one"));
  { PrefsStore store(dir.path()); }
  // The first bad file already holds the suffix .bad-1, so this one must take .bad-2 and not
  // overwrite it.
  ASSERT_TRUE(Files::WriteText(path, "junk two"));
  { PrefsStore store(dir.path()); }
  EXPECT_EQ(Files::ReadText(path + ".bad-1"), "junk one");
  EXPECT_EQ(Files::ReadText(path + ".bad-2"), "junk two");
}

TEST(LegacyPrefsTest, ReadsNumbersAndStringsByType) {
  test::TempDir dir;
  ASSERT_TRUE(Files::WriteText(dir / LegacyPrefs::kFileName,
                               R"({"RunCounter": 0, "SoundOff": 1, "Volume": 0.25,
                                   "CourseBestScores": "1200,x", "Nested": {"a": 1},
                                   "Huge": 99999999999})"));
  LegacyPrefs prefs = LegacyPrefs::LoadFrom(dir.path());
  EXPECT_TRUE(prefs.HasKey("RunCounter"));
  EXPECT_EQ(prefs.GetInt("RunCounter", -1), 0);  // 0 is present, not the default
  EXPECT_EQ(prefs.GetInt("SoundOff"), 1);
  EXPECT_EQ(prefs.GetInt("StageAppeared", 0), 0);
  // A default of 0 cannot tell an absent key from a stored 0, so HasKey has to settle it.
  EXPECT_FALSE(prefs.HasKey("StageAppeared"));
  EXPECT_FLOAT_EQ(prefs.GetFloat("Volume", 1.0f), 0.25f);
  EXPECT_EQ(prefs.GetInt("Volume", 7), 7);  // a float is not an int
  EXPECT_EQ(prefs.GetString("CourseBestScores"), "1200,x");
  // The string starts with digits, but it must not be parsed as 1200: a value of another type
  // gives the default.
  EXPECT_EQ(prefs.GetInt("CourseBestScores", 3), 3);
  EXPECT_FALSE(prefs.HasKey("Nested"));     // not a value the old store could hold
  EXPECT_EQ(prefs.GetInt("Huge", -1), -1);  // does not fit 32 bits
}

TEST(LegacyPrefsTest, MissingOrMalformedReadsAsEmpty) {
  test::TempDir dir;
  EXPECT_EQ(LegacyPrefs::LoadFrom(dir.path()).Count(), 0u);
  // The array and the bare string are valid JSON but not objects, so they hold no keys. In the
  // last text a good entry comes before the stray comma; a loader that kept what it had read so
  // far would report one key instead of none.
  for (const char* text : {"", "{", "[1,2]", "\"RunCounter\"", "{\"RunCounter\": 0,}"}) {
    ASSERT_TRUE(Files::WriteText(dir / LegacyPrefs::kFileName, text));
    LegacyPrefs prefs = LegacyPrefs::LoadFrom(dir.path());
    EXPECT_EQ(prefs.Count(), 0u) << text;
    EXPECT_EQ(prefs.GetInt("RunCounter", -1), -1) << text;
  }
}

}  // namespace
}  // namespace engine
