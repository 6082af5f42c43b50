// The server's form-body parser, the first thing every request from the internet meets.
#include <string>

#include "engine/platform/FormEncoding.h"
#include "fuzz/FuzzCheck.h"
#include "server/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pairs = server::ParseFormBody(AsText(data, size));
  if (!pairs) return 0;
  // What the game's encoder makes of the fields parses back to the same fields.
  std::vector<engine::FormField> fields;
  for (const server::FormPair& p : *pairs) fields.push_back({p.key, p.value});
  const auto again = server::ParseFormBody(engine::EncodeForm(fields));
  FUZZ_CHECK(again.has_value() && again->size() == pairs->size());
  for (std::size_t i = 0; i < pairs->size(); ++i) {
    FUZZ_CHECK((*again)[i].key == (*pairs)[i].key);
    FUZZ_CHECK((*again)[i].value == (*pairs)[i].value);
  }
  return 0;
}
