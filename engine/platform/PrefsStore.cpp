/*
 * Keeps typed settings in a map in memory and mirrors them to one encrypted file. Opening clears
 * leftover temporaries, then gets the key, then checks, decrypts and decodes the file; a file that
 * fails a check is renamed and the map starts empty. Setters change the map and raise dirty_.
 * Save() seals a snapshot of the map and passes it to the writer, whose callback reports back
 * through the atomics writing_ and refused_; Flush() adds the wait and reads the outcome. Without
 * a key the map still works, but nothing is sealed.
 */
#include "engine/platform/PrefsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DurableWriter.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

// "BRPF", format version, nonce, then ciphertext + tag. The header is authenticated as
// associated data, so a changed version byte fails like any other tampering.
constexpr char kMagic[4] = {'B', 'R', 'P', 'F'};
constexpr std::uint16_t kFormatVersion = 1;
// Four magic bytes plus two version bytes, so the nonce starts at offset 6. Only these six bytes
// are passed as associated data.
constexpr std::size_t kHeaderSize = 4 + 2;
constexpr std::size_t kNonceOffset = kHeaderSize;
constexpr std::size_t kCipherOffset = kNonceOffset + sizeof(GcmNonce);

// Least significant byte first, whatever the machine's own order: 258 becomes 02 01 00 00.
// ByteReader::U32 puts the bytes together the same way, so the two must change together.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads back what PutU32, PutU64 and the length-prefixed texts wrote. Bounds are checked before
// bytes are taken, so pos_ never passes the end. It keeps a reference, so the vector must outlive
// the reader.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool U8(std::uint8_t& v) {
    if (pos_ + 1 > bytes_.size()) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (pos_ + 4 > bytes_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (pos_ + 8 > bytes_.size()) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_++]) << (8 * i);
    return true;
  }
  bool Text(std::string& s) {
    std::uint32_t n = 0;
    // Compares with the bytes that remain instead of computing pos_ + n, so a huge length cannot
    // wrap around. On failure the length may already be consumed, so the caller has to give up on
    // the whole input.
    if (!U32(n) || n > bytes_.size() - pos_) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

// The writer of "<file>.tmp-PID-N" (Files::WriteAtomic), or 0 when the name is not one of those.
pid_t WriterOfTemporary(std::string_view name, std::string_view file) {
  // For "prefs.bin.tmp-123-4" the prefix goes, "123-4" remains, the dash is at 3 and the result is
  // 123. Both parts must be present and all digits: "12x-4" and "123-" give 0, so a file that
  // merely looks similar is not taken for a temporary.
  const std::string prefix = std::string(file) + ".tmp-";
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  long pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  if (ec != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  for (char c : name.substr(dash + 1))
    if (c < '0' || c > '9') return 0;
  return static_cast<pid_t>(pid);
}

std::string_view AssociatedData(const std::uint8_t* header) {
  return {reinterpret_cast<const char*>(header), kHeaderSize};
}

}  // namespace

// Layout: entry count, then per entry a type byte, key length, key and value. A single Int entry
// "a" = 5 takes 4 + 1 + 4 + 1 + 4 = 14 bytes.
std::vector<std::uint8_t> PrefsStore::EncodeEntries(const std::map<std::string, Value, std::less<>>& values) {
  std::vector<std::uint8_t> out;
  PutU32(out, static_cast<std::uint32_t>(values.size()));
  for (const auto& [key, value] : values) {
    // The variant's index is the stored tag less one, so reordering Value's alternatives would
    // make existing files decode as the wrong types.
    out.push_back(static_cast<std::uint8_t>(value.index() + 1));  // Type order matches Value
    PutU32(out, static_cast<std::uint32_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      PutU32(out, static_cast<std::uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
      std::uint32_t bits;
      // Copies the bit pattern, so the float comes back exactly, with no rounding through text.
      std::memcpy(&bits, f, sizeof bits);
      PutU32(out, bits);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      PutU32(out, static_cast<std::uint32_t>(s->size()));
      out.insert(out.end(), s->begin(), s->end());
    } else {
      PutU64(out, static_cast<std::uint64_t>(std::get<std::int64_t>(value)));
    }
  }
  return out;
}

// All or nothing: a short read, an unknown type or leftover bytes reject the whole input, so no
// half-filled map gets out. If a key occurs twice, the later entry wins.
std::optional<std::map<std::string, PrefsStore::Value, std::less<>>> PrefsStore::DecodeEntries(
    const std::vector<std::uint8_t>& plain) {
  ByteReader in(plain);
  std::uint32_t count = 0;
  if (!in.U32(count)) return std::nullopt;
  std::map<std::string, Value, std::less<>> values;
  // The count is not used to reserve memory; one that is too large simply fails at the first entry
  // that isn't there.
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint8_t type = 0;
    std::string key;
    if (!in.U8(type) || !in.Text(key)) return std::nullopt;
    switch (static_cast<Type>(type)) {
      case Type::Int: {
        std::uint32_t v;
        if (!in.U32(v)) return std::nullopt;
        values[key] = static_cast<std::int32_t>(v);
        break;
      }
      case Type::Float: {
        std::uint32_t bits;
        if (!in.U32(bits)) return std::nullopt;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values[key] = f;
        break;
      }
      case Type::String: {
        std::string s;
        if (!in.Text(s)) return std::nullopt;
        values[key] = std::move(s);
        break;
      }
      case Type::Long: {
        std::uint64_t v;
        if (!in.U64(v)) return std::nullopt;
        values[key] = static_cast<std::int64_t>(v);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (!in.AtEnd()) return std::nullopt;
  return values;
}

PrefsStore::PrefsStore(std::string folder, DurableWriter* writer)
    : folder_(std::move(folder)),
      storePath_(Files::Join(folder_, kStoreFile)),
      keyPath_(Files::Join(folder_, kKeyFile)),
      writer_(writer) {
  // The order matters: the folder has to exist before a key can be written into it, and
  // LoadStore() cannot decrypt until LoadKey() has set key_.
  Files::CreateDirectories(folder_);
  RemoveStaleTemporaries();
  LoadKey();
  LoadStore();
}

void PrefsStore::RemoveStaleTemporaries() {
  // A save killed between writing its temporary and renaming it leaves the temporary behind.
  // Its writer's id is in its name: once that process is gone, nobody will finish it. A
  // temporary of a process that still runs is its save under way, and stays.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    pid_t writer = WriterOfTemporary(name, kStoreFile);
    if (!writer) writer = WriterOfTemporary(name, kKeyFile);
    // Zero means the name is no temporary of either file. One that carries our own process id is
    // left alone too.
    if (!writer || writer == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves it
    // gone; a refusal such as EPERM means it exists, so its file stays.
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // alive (or not ours to ask)
    std::error_code removeError;
    if (std::filesystem::remove(entry.path(), removeError))
      Log::Info("removed " + name + ", the unfinished save of a process that ended");
  }
}

PrefsStore::~PrefsStore() {
  // Also waits for saves still on their way: they tell this store how they went.
  Flush();
}

void PrefsStore::LoadKey() {
  // O_NOFOLLOW makes a symbolic link in the key's place fail to open; that error is not ENOENT, so
  // no new key is made and the store stays in memory.
  int fd = ::open(keyPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st {};
    AesKey key{};
    ssize_t n = ::read(fd, key.data(), key.size());
    std::uint8_t extra;
    // The extra one-byte read must hit the end of the file; otherwise a longer file would pass as
    // a key by its first bytes.
    bool exact = n == static_cast<ssize_t>(key.size()) && ::read(fd, &extra, 1) == 0;
    // The mask picks the group and other bits: 0644 & 077 is 044, so the mode is narrowed, while
    // 0600 gives 0.
    if (exact && ::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
      // Someone widened the permissions; take them back before the key is used again.
      Log::Warning("store key " + keyPath_ + " was readable by others; made it owner-only");
      ::fchmod(fd, 0600);
    }
    ::close(fd);
    if (exact) {
      key_ = key;
      return;
    }
    // A key of the wrong size cannot open anything; keep it for inspection and start anew.
    std::string aside = keyPath_ + ".bad-" + std::to_string(::getpid());
    Files::Rename(keyPath_, aside);
    Log::Error("store key " + keyPath_ + " is damaged; kept it as " + aside + ", making a new one");
  } else if (errno != ENOENT) {
    // The key is there but out of reach: making a new one would orphan the player's settings.
    Log::Error("cannot read store key " + keyPath_ + ": " + std::strerror(errno) +
               "; settings stay in memory only");
    return;
  }
  AesKey key{};
  if (!RandomBytes(key.data(), key.size())) {
    Log::Error("random generator failed; the store stays in memory only");
    return;
  }
  // Created 0600 from the start (WriteAtomic opens the temp file with the mode), never wider.
  if (!Files::WriteAtomic(keyPath_, key.data(), key.size(), 0600)) {
    Log::Error("cannot write the store key; the store stays in memory only");
    return;
  }
  // Set only once the key is on disk. Settings sealed with a key that was never stored could not
  // be opened at the next start.
  key_ = key;
}

void PrefsStore::LoadStore() {
  if (!Files::Exists(storePath_)) return;  // first start
  auto bytes = Files::ReadBytes(storePath_);
  if (!bytes) {
    SetAside("unreadable");
    return;
  }
  // Must come before the header is looked at: the magic, version and nonce reads below rely on
  // this length.
  if (bytes->size() < kCipherOffset + kGcmTagSize) {
    SetAside("too short");
    return;
  }
  if (std::memcmp(bytes->data(), kMagic, sizeof kMagic) != 0) {
    SetAside("not a store file");
    return;
  }
  // Low byte first, as SealedFile() writes it: bytes 01 00 give version 1.
  std::uint16_t version = static_cast<std::uint16_t>((*bytes)[4] | ((*bytes)[5] << 8));
  if (version != kFormatVersion) {
    SetAside("unknown format version " + std::to_string(version));
    return;
  }
  if (!key_) return;  // left untouched: it may open again once its key can be read
  GcmNonce nonce;
  std::memcpy(nonce.data(), bytes->data() + kNonceOffset, nonce.size());
  // The nonce is not in the associated data, but GCM computes the tag with it, so a changed nonce
  // fails here as well.
  auto plain = AesGcmOpen(*key_, nonce, bytes->data() + kCipherOffset, bytes->size() - kCipherOffset,
                          AssociatedData(bytes->data()));
  if (!plain) {
    SetAside("failed authentication (damaged, tampered with, or another key)");
    return;
  }
  auto values = DecodeEntries(*plain);
  if (!values) {
    SetAside("malformed content");
    return;
  }
  values_ = std::move(*values);
}

void PrefsStore::SetAside(std::string_view reason) {
  std::string aside;
  // Takes the first free number, so earlier copies survive: with .bad-1 and .bad-2 present, this
  // one becomes .bad-3.
  for (int n = 1;; ++n) {
    aside = storePath_ + ".bad-" + std::to_string(n);
    if (!Files::Exists(aside)) break;
  }
  bool kept = ::rename(storePath_.c_str(), aside.c_str()) == 0;
  Log::Error("settings file " + storePath_ + " " + std::string(reason) + "; starting from defaults" +
             (kept ? ", kept it as " + aside : ""));
  // dirty_ is not raised, so no new file is written until something changes.
  values_.clear();
}

// Types are not converted: a key stored with SetLong gives the default here, even if its number
// would fit. The other getters work the same way.
std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

std::int64_t PrefsStore::GetLong(std::string_view key, std::int64_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<std::int64_t>(&it->second);
  return v ? *v : defaultValue;
}

bool PrefsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

// Replaces a value of any type, so a key can change type. The store counts as changed even when
// the new value equals the old.
void PrefsStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  dirty_ = true;
}

// The argument's type picks the Value alternative, and with it the tag in the file and the getter
// that will find the key.
void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
  Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}
void PrefsStore::SetLong(std::string_view key, std::int64_t value) {
  Set(key, value);
}

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting an absent key leaves dirty_ as it was, so it causes no write.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PrefsStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

std::optional<std::vector<std::uint8_t>> PrefsStore::SealedFile() const {
  if (!key_) {
    // Said once: every later save would say the same.
    if (!toldNoKey_) Log::Error("settings not saved: the store has no key; they last until the game ends");
    toldNoKey_ = true;
    return std::nullopt;
  }
  std::vector<std::uint8_t> file(kCipherOffset);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  file[4] = static_cast<std::uint8_t>(kFormatVersion & 0xff);
  file[5] = static_cast<std::uint8_t>(kFormatVersion >> 8);
  // A fresh nonce for every write: GCM must never see one twice under the same key.
  GcmNonce nonce;
  if (!RandomBytes(nonce.data(), nonce.size())) {
    Log::Error("settings not saved: random generator failed");
    return std::nullopt;
  }
  std::memcpy(file.data() + kNonceOffset, nonce.data(), nonce.size());
  // The header must be complete by now, since its bytes go into the tag; changing them afterwards
  // would make the file fail to open.
  auto sealed = AesGcmSeal(*key_, nonce, EncodeEntries(values_), AssociatedData(file.data()));
  if (!sealed) {
    Log::Error("settings not saved: encryption failed");
    return std::nullopt;
  }
  file.insert(file.end(), sealed->begin(), sealed->end());
  return file;
}

bool PrefsStore::Save() {
  // A save the disk refused is written again, changed since or not.
  if (refused_.exchange(false)) dirty_ = true;
  if (!dirty_) return true;
  auto file = SealedFile();
  if (!file) return false;
  // Cleared only after sealing worked, so a failed seal leaves the changes pending. Later changes
  // raise it again and go into the next snapshot.
  dirty_ = false;
  // Counted before the hand-over, because done may run on the writer's thread before WriteFile
  // returns.
  ++writing_;
  auto done = [this](bool ok) {
    // refused_ is set before the count drops: HasUnflushedChanges() reads them in the opposite
    // order, so it cannot miss a refusal between the two.
    if (!ok) refused_ = true;
    --writing_;
  };
  if (writer_) {
    writer_->WriteFile(storePath_, std::move(*file), 0600, std::move(done));
  } else {
    done(Files::WriteAtomic(storePath_, file->data(), file->size(), 0600));
  }
  // True means handed over, not stored. Even without a writer a refused write shows only in
  // refused_, which Flush() checks.
  return true;
}

bool PrefsStore::Flush() {
  if (!Save()) return false;
  if (writer_) writer_->Drain();
  // Read after the drain, when the callbacks have reported; without a writer, Save() has already
  // called done itself.
  if (!refused_.load()) return true;
  // Stays marked, so that the next save or flush writes it again.
  return false;
}

std::vector<PrefsStore::Entry> PrefsStore::Entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  // Copies keys and values, so the list stays valid when the store changes later.
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

}  // namespace engine
