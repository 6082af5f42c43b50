// The encrypted settings store as the game opens it at start. The first byte chooses what the
// rest is: 0 (even) the decrypted content, sealed here with the folder's key so the fuzzer gets
// past the authentication; 1 (odd) the file as it lies on disk. A store that cannot be read
// starts from defaults and keeps the bad file aside; one that can holds exactly its entries.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/PrefsStore.h"
#include "fuzz/FuzzCheck.h"

namespace {
const engine::AesKey kKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// One folder for the whole run, with the key in it; removed at exit.
struct StoreFolder {
  StoreFolder() {
    engine::Log::SetMuted(true);
    std::string pattern = (std::filesystem::temp_directory_path() / "brondel-fuzz-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
    engine::Files::WriteAtomic(engine::Files::Join(path, engine::PrefsStore::kKeyFile), kKey.data(),
                               kKey.size(), 0600);
  }
  ~StoreFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

const std::string& Folder() {
  static const StoreFolder folder;
  return folder.path;
}

void WriteStore(const std::vector<std::uint8_t>& bytes) {
  const std::string path = engine::Files::Join(Folder(), engine::PrefsStore::kStoreFile);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string& dir = Folder();
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename() != engine::PrefsStore::kKeyFile) std::filesystem::remove(entry.path());

  const std::vector<std::uint8_t> rest(data + 1, data + size);
  const bool sealed = (data[0] & 1) == 0;
  if (sealed) {
    std::vector<std::uint8_t> file = {'B', 'R', 'P', 'F', 1, 0};
    const engine::GcmNonce nonce{};
    file.insert(file.end(), nonce.begin(), nonce.end());
    auto box = engine::AesGcmSeal(kKey, nonce, rest, {reinterpret_cast<const char*>(file.data()), 6});
    FUZZ_CHECK(box.has_value());
    file.insert(file.end(), box->begin(), box->end());
    WriteStore(file);
  } else {
    WriteStore(rest);
  }

  const auto decoded = engine::PrefsStore::DecodeEntries(rest);
  if (decoded) {
    // What decodes encodes to something that decodes the same (compared as bytes: a float may
    // be a NaN, which equals nothing, itself included).
    const auto encoded = engine::PrefsStore::EncodeEntries(*decoded);
    const auto again = engine::PrefsStore::DecodeEntries(encoded);
    FUZZ_CHECK(again.has_value() && engine::PrefsStore::EncodeEntries(*again) == encoded);
  }
  const engine::PrefsStore store(dir);
  FUZZ_CHECK(store.HasKeyMaterial());
  const bool keptAside = engine::Files::Exists(store.storePath() + ".bad-1");
  if (sealed && decoded) {
    FUZZ_CHECK(!keptAside);
    std::map<std::string, engine::PrefsStore::Value, std::less<>> loaded;
    for (auto& e : store.Entries()) loaded.emplace(e.key, e.value);
    FUZZ_CHECK(engine::PrefsStore::EncodeEntries(loaded) == engine::PrefsStore::EncodeEntries(*decoded));
  } else if (sealed || keptAside) {
    // Authentic but malformed, or not a store at all: defaults, and the file kept for a report.
    FUZZ_CHECK(keptAside);
    FUZZ_CHECK(store.Entries().empty());
  }
  FUZZ_CHECK(!store.HasUnflushedChanges());
  return 0;
}
