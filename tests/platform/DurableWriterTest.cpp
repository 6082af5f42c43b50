#include "engine/platform/DurableWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/PrefsStore.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::string Content(const std::string& path) {
  return Files::ReadText(path).value_or("<none>");
}

// A job that holds the writer's thread until opened, so that what is handed over meanwhile waits.
class Gate {
 public:
  void HoldAt(DurableWriter& writer) {
    writer.Post([opened = opened_.get_future().share()] { opened.wait(); });
  }
  void Open() { opened_.set_value(); }

 private:
  std::promise<void> opened_;
};

// What the writer told, in the order it told it (on its own thread).
class Events {
 public:
  DurableWriter::Done Done(std::string name) {
    return [this, name = std::move(name)](bool ok) { Add(name + (ok ? " ok" : " failed")); };
  }
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> Get() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

TEST(DurableWriterTest, KeepsTheOrderAndTheNewestContentOfAFileWins) {
  test::TempDir dir;
  Events events;
  DurableWriter writer(DurableWriter::Mode::Background);
  ASSERT_TRUE(writer.inBackground());
  Gate gate;
  gate.HoldAt(writer);
  writer.WriteFile(dir / "prefs.bin", Bytes("first"), 0600, events.Done("prefs first"));
  writer.Post([&] { events.Add("job sees " + Content(dir / "prefs.bin")); });
  writer.WriteFile(dir / "prefs.bin", Bytes("second"), 0600, events.Done("prefs second"));
  writer.WriteFile(dir / "other.json", Bytes("other"), 0644, events.Done("other"));
  writer.Post([&] { events.Add("job sees " + Content(dir / "prefs.bin")); });
  gate.Open();
  writer.Drain();
  // The first content never reached the disk: the newer one took its place in the queue, so a
  // job handed over after the first save (a play-log row) finds the file at least that new.
  EXPECT_EQ(events.Get(), (std::vector<std::string>{"prefs first ok", "prefs second ok", "job sees second",
                                                    "other ok", "job sees second"}));
  EXPECT_EQ(Content(dir / "prefs.bin"), "second");
  EXPECT_EQ(Content(dir / "other.json"), "other");
  // No temporary is left beside them.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST(DurableWriterTest, WhatDrainReturnsToIsOnDiskAndAGoingWriterFinishesItsQueue) {
  test::TempDir dir;
  {
    DurableWriter writer(DurableWriter::Mode::Background);
    for (int i = 0; i < 5; ++i) {
      writer.WriteFile(dir / "state", Bytes("save " + std::to_string(i)));
      writer.Drain();
      EXPECT_EQ(Content(dir / "state"), "save " + std::to_string(i));
    }
    Gate gate;
    gate.HoldAt(writer);
    for (int i = 0; i < 40; ++i)
      writer.WriteFile(dir / ("row-" + std::to_string(i)), Bytes(std::to_string(i)));
    writer.WriteFile(dir / "state", Bytes("last"));
    gate.Open();
    // Gone at once: the destructor writes everything still waiting.
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Content(dir / ("row-" + std::to_string(i))), std::to_string(i));
  EXPECT_EQ(Content(dir / "state"), "last");
}

TEST(DurableWriterTest, AFailureIsToldAndTheWritesBehindItGoOn) {
  test::TempDir dir;
  for (auto mode : {DurableWriter::Mode::Inline, DurableWriter::Mode::Background}) {
    SCOPED_TRACE(mode == DurableWriter::Mode::Inline ? "inline" : "background");
    Events events;
    DurableWriter writer(mode);
    writer.WriteFile(dir / "no-such-folder/prefs.bin", Bytes("x"), 0600, events.Done("missing folder"));
    writer.Post([] { throw std::runtime_error("disk full"); });
    writer.WriteFile(dir / "after", Bytes("y"), 0644, events.Done("after"));
    writer.Drain();
    EXPECT_EQ(events.Get(), (std::vector<std::string>{"missing folder failed", "after ok"}));
    EXPECT_EQ(Content(dir / "after"), "y");
  }
}

TEST(DurableWriterTest, GoingToTheBackgroundWaitsForTheDisk) {
  test::TempDir dir;
  DurableWriter writer(DurableWriter::Mode::Background);
  Gate gate;
  gate.HoldAt(writer);
  writer.WriteFile(dir / "prefs.bin", Bytes("saved"));
  std::thread opener([&] { gate.Open(); });
  writer.ApplicationPause(true);
  EXPECT_EQ(Content(dir / "prefs.bin"), "saved");
  opener.join();
}

// The settings store saving through a writer: memory stays the truth, the disk follows.
TEST(DurableWriterTest, TheStoreSavesOffTheCallerAndFlushWaitsForTheDisk) {
  test::TempDir dir;
  DurableWriter writer(DurableWriter::Mode::Background);
  PrefsStore store(dir.path(), &writer);
  Gate gate;
  gate.HoldAt(writer);
  store.SetInt("PlayCnt", 1);
  ASSERT_TRUE(store.Save());
  store.SetInt("PlayCnt", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(store.GetInt("PlayCnt"), 2);  // read at once, while the writes wait
  EXPECT_TRUE(store.HasUnflushedChanges());
  gate.Open();
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(store.HasUnflushedChanges());
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("PlayCnt"), 2);
}

TEST(DurableWriterTest, ASaveTheDiskRefusedIsWrittenAgainByTheNextSave) {
  test::TempDir dir;
  DurableWriter writer(DurableWriter::Mode::Background);
  PrefsStore store(dir.path(), &writer);
  // A folder in the file's place: no rename can replace it, not even for root.
  std::filesystem::create_directories(dir / "prefs.bin/in-the-way");
  store.SetInt("numOfTicketFree", 7);
  ASSERT_TRUE(store.Save());  // handed over; the disk has not answered yet
  writer.Drain();
  EXPECT_TRUE(store.HasUnflushedChanges());
  EXPECT_EQ(store.GetInt("numOfTicketFree"), 7);
  EXPECT_FALSE(store.Flush());  // still refused, and said so
  EXPECT_TRUE(store.HasUnflushedChanges());

  std::filesystem::remove_all(dir / "prefs.bin");
  ASSERT_TRUE(store.Save());  // nothing changed since, and still written
  writer.Drain();
  EXPECT_FALSE(store.HasUnflushedChanges());
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("numOfTicketFree"), 7);
}

// A job that waits for its own writer would hang the writer and every save behind it.
TEST(DurableWriterDeathTest, AJobWaitingForItsOwnWriterStopsTheProgramInsteadOfHanging) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        DurableWriter writer(DurableWriter::Mode::Background);
        writer.Post([&] { writer.Drain(); });
        writer.Drain();
      },
      "DurableWriter::Drain was called on the very thread it would wait for");
}

}  // namespace
}  // namespace engine
