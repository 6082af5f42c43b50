// The replay record's reader: every record a player sends reaches it (through the server's
// queue, in the verifier), raw or as the zlib stream the game sends. Whatever it takes is a
// record its writer writes byte for byte the same: one spelling per record, nothing half read.
#include <string>

#include "My/Script/DataClass/ReplayRecord.h"
#include "engine/platform/Deflate.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(AsText(data, size));
  if (bytes.rfind("BRRP", 0) != 0) {
    auto raw = engine::Inflate(bytes, ReplayLimits::MaxBytes);
    if (!raw) return 0;
    bytes = std::move(*raw);
  }
  std::string why;
  const auto record = DecodeReplay(bytes, &why);
  if (!record) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(!record->segments.empty());
  FUZZ_CHECK(EncodeReplay(*record) == bytes);
  return 0;
}
