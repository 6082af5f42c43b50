/*
 * Turns a replay record into bytes and back. The encoder and the decoder walk the same fields in
 * the same order and the stream carries no field tags, so a change on one side needs the same
 * change on the other and a new format version. The writing side checks nothing. The reading side
 * remembers its first fault, which lets the decoding code run straight on and test for failure
 * only where a loop, an index or a later check depends on real data. Rules that span several
 * fields are checked last, once the whole record has been read.
 */
#include "My/Script/DataClass/ReplayRecord.h"

#include <cmath>
#include <cstring>

#include "engine/core/BitCast.h"

// Layout (little-endian): "BRRP", the format version, then the fields in the order of the
// structs. Counts and most numbers are LEB128 varints (signed ones zigzagged); positions and
// the safe area are raw 32-bit floats, the time scale a raw double. A frame step is stored as
// the difference to the step before it, so a steady frame rate costs a byte a frame before
// compression; an event's frame as the difference to the event before it.
namespace {
constexpr char Magic[4] = {'B', 'R', 'R', 'P'};

// Applies none of the limits that Reader enforces: a value out of range is written as it stands
// and refused on decoding.
class Writer {
 public:
  void Byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Seven bits go into each byte, lowest first, and the high bit says that more follow. 300
  // becomes AC 02: its low seven bits with the high bit set, then 300 >> 7 = 2.
  void Unsigned(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay short too. v >> 63 is
  // all ones for a negative v, and the xor then flips every bit.
  void Signed(std::int64_t v) { Unsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  // The bit pattern is stored, not a rounded decimal, so the value comes back exactly as the play
  // had it.
  void Float(float f) { Fixed(engine::BitCast<std::uint32_t>(f), 4); }
  void Double(double d) { Fixed(engine::BitCast<std::uint64_t>(d), 8); }
  void Text(const std::string& s) {
    Unsigned(s.size());
    out += s;
  }
  std::string out;

 private:
  // Shifting puts the lowest byte first whatever the byte order of the machine.
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads until the first fault; after one every read gives 0 and ok() stays false.
class Reader {
 public:
  // Keeps a view and no copy, so the bytes must outlive the Reader.
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  bool atEnd() const { return at_ == in_.size(); }
  // Only the first reason is kept, as later faults may just follow from the zeros read after it.
  // The reason must not be empty, because ok() is judged by it.
  void Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
  }

  std::uint8_t Byte() {
    if (!ok()) return 0;
    if (at_ >= in_.size()) {
      Fail("the record ends early");
      return 0;
    }
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t Unsigned() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      if (!ok()) return 0;
      // The tenth byte lands at shift 63, where a single bit of the 64 is left. Anything above 1
      // would lose bits or ask for an eleventh byte.
      if (shift == 63 && b > 1) break;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        // One spelling per number: a trailing zero byte would let two records mean the same.
        if (shift > 0 && b == 0) break;
        return v;
      }
    }
    Fail("a number is malformed");
    return 0;
  }
  // Undoes the zigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
  std::int64_t Signed() {
    const std::uint64_t u = Unsigned();
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
  }
  std::int32_t Int32(std::int32_t min, std::int32_t max, const char* what) {
    const std::int64_t v = Signed();
    // Compared in 64 bits before narrowing; otherwise 4294967296 would wrap to 0 and pass.
    if (v < min || v > max) {
      Fail(std::string(what) + " is out of range");
      return 0;
    }
    return static_cast<std::int32_t>(v);
  }
  std::uint64_t Count(std::uint64_t max, const char* what) {
    const std::uint64_t v = Unsigned();
    if (v > max) {
      Fail(std::string("too many ") + what);
      return 0;
    }
    return v;
  }
  // Other nonzero bytes are refused and not taken as true, so a flag too has one spelling.
  bool Bool() {
    const std::uint8_t b = Byte();
    if (b > 1) Fail("a flag is neither 0 nor 1");
    return b == 1;
  }
  float Float(float min, float max, const char* what) {
    const float f = engine::BitCast<float>(static_cast<std::uint32_t>(Fixed(4)));
    // Phrased as "not inside" because every comparison with NaN is false; testing f < min || f >
    // max would let it through.
    if (!(f >= min && f <= max)) {  // NaN fails too
      Fail(std::string(what) + " is out of range");
      return 0.0f;
    }
    return f;
  }
  double Double(double min, double max, const char* what) {
    const double d = engine::BitCast<double>(Fixed(8));
    if (!(d >= min && d <= max)) {
      Fail(std::string(what) + " is out of range");
      return 0.0;
    }
    return d;
  }
  // An empty text passes, which the user id needs for a player who has none yet.
  std::string Text(const char* what) {
    const std::uint64_t n = Count(ReplayLimits::MaxText, what);
    if (!ok()) return {};
    // Tested before the cut because substr would quietly return a shorter string when too few
    // bytes are left.
    if (in_.size() - at_ < n) {
      Fail("the record ends early");
      return {};
    }
    std::string s(in_.substr(at_, n));
    at_ += n;
    for (const char c : s)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        Fail(std::string(what) + " holds a character outside printable ASCII");
        return {};
      }
    return s;
  }

 private:
  // If the input ends midway, the result holds just the bytes read so far, and ok() tells the
  // caller not to use it.
  std::uint64_t Fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  std::string_view in_;
  std::size_t at_ = 0;
  std::string why_;
};

// A score, count or round: the game keeps them in 32-bit integers, none below zero.
constexpr std::int32_t MaxCount = 2'000'000'000;
// Screens from a watch to a wall.
constexpr std::int32_t MaxScreen = 16384;
// Four times MaxScreen, which leaves room for a pointer dragged outside the window.
constexpr float MaxPixel = 65536.0f;
// A hundred years of 365 days is about 3.15e18 ns, within the 9.22e18 an int64 can hold. The LL on
// the first factor keeps the whole product in 64 bits.
constexpr std::int64_t MaxClockNanos = 100LL * 365 * 24 * 3600 * 1'000'000'000LL;

// The order in these lists is the format. Swapping two counts here but not in ReadRun would still
// decode without a fault, with the values in the wrong fields.
void WriteRun(Writer& w, const ReplayRun& r) {
  for (std::int32_t v : {r.currentCourse, r.stage1Type, r.stage2Type, r.stage3Type, r.currentHoopsType,
                         r.hoopsTmpRound, r.hoopsTmpScore, r.hoopsTmpBallLeft, r.hoopsTmpShots, r.hoopsTmpGoals,
                         r.hoopsTmpSwishes, r.stage, r.stageType})
    w.Signed(v);
  w.Byte(r.isTraining ? 1 : 0);
  w.Byte(r.isCustomCourse ? 1 : 0);
  for (std::int32_t v : {r.limitTimeSec, r.baseScore, r.score1, r.score2, r.score3, r.numOfShot, r.numOfGoal,
                         r.numOfSwish, r.numOfMaxCombo, r.numOfRetry, r.hoopsStartBalls, r.hoopsBaseScore})
    w.Signed(v);
}

// Each field is read in a statement of its own, which fixes the order of the reads; as arguments
// of one call they could run in any order.
ReplayRun ReadRun(Reader& r) {
  ReplayRun run;
  const auto count = [&r] { return r.Int32(0, MaxCount, "a run value"); };
  run.currentCourse = r.Int32(0, 4, "the course");
  run.stage1Type = r.Int32(0, 6, "a stage type");
  run.stage2Type = r.Int32(0, 6, "a stage type");
  run.stage3Type = r.Int32(0, 6, "a stage type");
  run.currentHoopsType = r.Int32(0, 9, "the HOOP-9 type");
  run.hoopsTmpRound = count();
  run.hoopsTmpScore = count();
  run.hoopsTmpBallLeft = count();
  run.hoopsTmpShots = count();
  run.hoopsTmpGoals = count();
  run.hoopsTmpSwishes = count();
  run.stage = r.Int32(0, 3, "the stage");
  run.stageType = r.Int32(0, 6, "the stage type");
  run.isTraining = r.Bool();
  run.isCustomCourse = r.Bool();
  run.limitTimeSec = r.Int32(0, 9999, "the time limit");
  run.baseScore = r.Int32(0, 300, "the base score");
  run.score1 = count();
  run.score2 = count();
  run.score3 = count();
  run.numOfShot = count();
  run.numOfGoal = count();
  run.numOfSwish = count();
  run.numOfMaxCombo = count();
  run.numOfRetry = r.Int32(0, 1000, "the retry count");
  run.hoopsStartBalls = count();
  run.hoopsBaseScore = count();
  return run;
}

// Used by both WriteSegment and ReadSegment, so the two agree on which events carry a finger and a
// position.
bool IsPointer(ReplayEvent::Kind k) {
  return k == ReplayEvent::Kind::Down || k == ReplayEvent::Kind::Move || k == ReplayEvent::Kind::Up;
}

void WriteSegment(Writer& w, const ReplaySegment& s) {
  w.Text(s.scene);
  WriteRun(w, s.run);
  w.Signed(s.clock.gameNanos);
  w.Signed(s.clock.realNanos);
  w.Signed(s.clock.fixedNanos);
  w.Double(s.clock.timeScale);
  w.Unsigned(s.frameNanos.size());
  // Starting from 0 makes the first difference the whole step: 16666667, 16666667, 16666666 are
  // written as 16666667, 0, -1.
  std::int64_t previous = 0;
  for (std::int64_t step : s.frameNanos) {
    w.Signed(step - previous);
    previous = step;
  }
  w.Unsigned(s.events.size());
  std::uint32_t frame = 0;
  for (const ReplayEvent& e : s.events) {
    // Needs the events in frame order: 5, 5, 9 are written as 5, 0, 4. The subtraction is
    // unsigned, so a step back would wrap to a huge number and ReadSegment would refuse it.
    w.Unsigned(e.frame - frame);
    frame = e.frame;
    w.Byte(static_cast<std::uint8_t>(e.kind));
    // The kind decides what follows. Background and Foreground end here, with the frame and the
    // kind alone.
    if (IsPointer(e.kind)) {
      w.Signed(e.finger);
      w.Float(e.x);
      w.Float(e.y);
    } else if (e.kind == ReplayEvent::Kind::Key) {
      w.Byte(e.key);
    } else if (e.kind == ReplayEvent::Kind::Resize) {
      w.Unsigned(static_cast<std::uint64_t>(e.x));
      w.Unsigned(static_cast<std::uint64_t>(e.y));
    }
  }
}

bool KnownScene(const std::string& scene) {
  if (scene == "Hoops9-1") return true;
  // The length is tested first, which makes scene[5] valid and turns away names such as "Stage12".
  return scene.size() == 6 && scene.compare(0, 5, "Stage") == 0 && scene[5] >= '1' && scene[5] <= '6';
}

ReplaySegment ReadSegment(Reader& r) {
  ReplaySegment s;
  s.scene = r.Text("the scene");
  if (r.ok() && !KnownScene(s.scene)) r.Fail("the scene is no play scene");
  s.run = ReadRun(r);
  s.clock.gameNanos = r.Signed();
  s.clock.realNanos = r.Signed();
  s.clock.fixedNanos = r.Signed();
  // The fixed clock may lag behind the game clock or equal it, but not lead it: gameNanos 100 with
  // fixedNanos 101 is refused.
  if (s.clock.gameNanos < 0 || s.clock.gameNanos > MaxClockNanos || s.clock.realNanos < 0 ||
      s.clock.realNanos > MaxClockNanos || s.clock.fixedNanos < 0 || s.clock.fixedNanos > s.clock.gameNanos)
    r.Fail("the clock is out of range");
  s.clock.timeScale = r.Double(0.0, 100.0, "the time scale");
  const std::uint64_t frames = r.Count(ReplayLimits::MaxFramesPerSegment, "frames");
  std::int64_t step = 0;
  // Testing ok() each round ends the loop at the first fault. Otherwise a cut-off record claiming
  // a million frames would still fill the vector with that many steps.
  for (std::uint64_t i = 0; i < frames && r.ok(); ++i) {
    const std::int64_t delta = r.Signed();
    // The difference is bounded before it is added, so the sum cannot overflow. Two valid steps
    // lie between 0 and MaxFrameNanos and can differ by no more than that.
    if (delta < -ReplayLimits::MaxFrameNanos || delta > ReplayLimits::MaxFrameNanos) {
      r.Fail("a frame step is out of range");
      break;
    }
    step += delta;
    if (step < 0 || step > ReplayLimits::MaxFrameNanos) r.Fail("a frame step is out of range");
    s.frameNanos.push_back(step);
  }
  const std::uint64_t events = r.Count(ReplayLimits::MaxEventsPerSegment, "events");
  std::uint64_t frame = 0;
  for (std::uint64_t i = 0; i < events && r.ok(); ++i) {
    ReplayEvent e;
    frame += r.Unsigned();
    // A segment without frames can therefore hold no events either.
    if (frame >= s.frameNanos.size()) {
      r.Fail("an event lies past the segment's frames");
      break;
    }
    e.frame = static_cast<std::uint32_t>(frame);
    const std::uint8_t kind = r.Byte();
    // Resize has the highest number, so a kind added after it needs this bound moved as well.
    if (kind > static_cast<std::uint8_t>(ReplayEvent::Kind::Resize)) {
      r.Fail("an event is of no known kind");
      break;
    }
    e.kind = static_cast<ReplayEvent::Kind>(kind);
    if (IsPointer(e.kind)) {
      e.finger = static_cast<std::int8_t>(r.Int32(-1, 15, "a finger"));
      e.x = r.Float(-MaxPixel, MaxPixel, "a pointer position");
      e.y = r.Float(-MaxPixel, MaxPixel, "a pointer position");
    } else if (e.kind == ReplayEvent::Kind::Key) {
      e.key = r.Byte();
      if (e.key > 4) r.Fail("a key is of no known kind");
    } else if (e.kind == ReplayEvent::Kind::Resize) {
      // The two are initialised from left to right, so the width is read first, as it was written.
      // The check runs on the integers, and sizes up to 16384 convert to float exactly.
      const std::uint64_t w = r.Unsigned(), h = r.Unsigned();
      if (w < 1 || h < 1 || w > MaxScreen || h > MaxScreen) r.Fail("a screen size is out of range");
      e.x = static_cast<float>(w);
      e.y = static_cast<float>(h);
    }
    s.events.push_back(e);
  }
  return s;
}
}  // namespace

std::string EncodeReplay(const ReplayRecord& record) {
  Writer w;
  w.out.append(Magic, sizeof Magic);
  // Comes straight after the magic, so a decoder can tell the format before it relies on the
  // layout of anything else.
  w.Byte(ReplayRecord::FormatVersion);
  w.Text(record.build);
  w.Byte(static_cast<std::uint8_t>(record.kind));
  w.Text(record.userId);
  w.Unsigned(record.runId);
  w.Byte(record.japanese ? 1 : 0);
  w.Unsigned(static_cast<std::uint64_t>(record.screenWidth));
  w.Unsigned(static_cast<std::uint64_t>(record.screenHeight));
  for (float f : {record.safeX, record.safeY, record.safeWidth, record.safeHeight}) w.Float(f);
  w.Byte(record.tutorialOn ? 1 : 0);
  w.Byte(record.firstTutorial ? 1 : 0);
  w.Signed(record.totalCourseBest);
  w.Signed(record.wallMaterial);
  w.Signed(record.trainingTab);
  w.Unsigned(record.segments.size());
  for (const ReplaySegment& s : record.segments) WriteSegment(w, s);
  const ReplayOutcome& o = record.outcome;
  for (std::int32_t v : {o.score, o.shots, o.goals, o.swishes, o.maxCombo, o.round}) w.Signed(v);
  w.Unsigned(o.frame);
  // A member is not moved by a plain return, so without std::move the whole buffer would be
  // copied.
  return std::move(w.out);
}

std::optional<ReplayRecord> DecodeReplay(std::string_view bytes, std::string* why) {
  // `why` may be null and is written only on refusal, so after a success it still holds whatever
  // the caller had in it.
  const auto refuse = [why](const std::string& reason) -> std::optional<ReplayRecord> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() > ReplayLimits::MaxBytes) return refuse("the record is too large");
  if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    return refuse("not a replay record");
  Reader r(bytes.substr(sizeof Magic));
  // Returns at once, as another format may lay out the rest differently. If the version byte
  // itself is missing, the fault is carried on to the last check.
  if (const std::uint8_t version = r.Byte(); r.ok() && version != ReplayRecord::FormatVersion)
    return refuse("a record of format " + std::to_string(version) + ", not " +
                  std::to_string(ReplayRecord::FormatVersion));
  ReplayRecord rec;
  rec.build = r.Text("the build");
  const std::uint8_t kind = r.Byte();
  if (r.ok() && kind != static_cast<std::uint8_t>(ReplayRecord::Kind::CourseStage) &&
      kind != static_cast<std::uint8_t>(ReplayRecord::Kind::Hoops))
    r.Fail("a record of no known kind");
  // The cast also runs for an unknown kind, but the fault is already noted and the record is
  // dropped at the end.
  rec.kind = static_cast<ReplayRecord::Kind>(kind);
  rec.userId = r.Text("the user id");
  for (const char c : rec.userId)
    if (c < '0' || c > '9') r.Fail("the user id is not a number");
  rec.runId = r.Unsigned();
  rec.japanese = r.Bool();
  rec.screenWidth = static_cast<std::int32_t>(r.Count(MaxScreen, "screen pixels"));
  rec.screenHeight = static_cast<std::int32_t>(r.Count(MaxScreen, "screen pixels"));
  // Count sets only an upper limit, so a width or height of 0 needs this test of its own.
  if (r.ok() && (rec.screenWidth < 1 || rec.screenHeight < 1)) r.Fail("the screen is empty");
  rec.safeX = r.Float(0.0f, MaxPixel, "the safe area");
  rec.safeY = r.Float(0.0f, MaxPixel, "the safe area");
  rec.safeWidth = r.Float(0.0f, MaxPixel, "the safe area");
  rec.safeHeight = r.Float(0.0f, MaxPixel, "the safe area");
  rec.tutorialOn = r.Bool();
  rec.firstTutorial = r.Bool();
  rec.totalCourseBest = r.Int32(-1, MaxCount, "the course bests");
  rec.wallMaterial = r.Int32(0, 16, "the wall material");
  rec.trainingTab = r.Int32(0, 1, "the training tab");
  const std::uint64_t segments = r.Count(ReplayLimits::MaxSegments, "segments");
  if (r.ok() && segments == 0) r.Fail("the record has no segment");
  for (std::uint64_t i = 0; i < segments && r.ok(); ++i) rec.segments.push_back(ReadSegment(r));
  ReplayOutcome& o = rec.outcome;
  o.score = r.Int32(0, MaxCount, "the score");
  o.shots = r.Int32(0, MaxCount, "the shots");
  o.goals = r.Int32(0, MaxCount, "the goals");
  o.swishes = r.Int32(0, MaxCount, "the swishes");
  o.maxCombo = r.Int32(0, MaxCount, "the longest combo");
  o.round = r.Int32(0, MaxCount, "the round");
  o.frame = static_cast<std::uint32_t>(r.Count(ReplayLimits::MaxFramesPerSegment, "frames"));
  // ok() has to come first: it proves there is at least one segment, without which back() would be
  // undefined. With 600 frames the last valid outcome frame is 599.
  if (r.ok() && o.frame >= rec.segments.back().frameNanos.size()) r.Fail("the outcome lies past the last frame");
  // Leftover bytes are refused, so padding cannot give the same record a second form.
  if (r.ok() && !r.atEnd()) r.Fail("bytes follow the record's end");
  if (r.ok()) {
    const bool hoops = rec.kind == ReplayRecord::Kind::Hoops;
    // The comparison works as an exclusive or. In a course record "Stage3" gives false != false
    // and passes, while "Hoops9-1" gives true != false and fails.
    for (const ReplaySegment& s : rec.segments)
      if ((s.scene == "Hoops9-1") != hoops) r.Fail("a segment's scene is not of the record's kind");
    if (!hoops && rec.segments.size() != 1) r.Fail("a course stage is one segment");
  }
  // Faults noted in the Reader anywhere above end here, so a partly filled record is never
  // returned.
  if (!r.ok()) return refuse(r.why());
  return rec;
}
