// The JSON reader under every server answer record and the remote configuration file: both
// come from the network. Anything that is not an object is no record; anything else fills the
// record's fields it can and leaves the rest at their defaults.
#include <string>
#include <vector>

#include "My/Script/DataClass/WebConfigData.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "engine/platform/JsonReader.h"
#include "fuzz/FuzzCheck.h"

namespace {
// Every way of reading a field, on every key, one level down as well.
void ReadEverything(const engine::JsonReader& json, int depth) {
  for (const std::string& key : json.Keys()) {
    FUZZ_CHECK(json.Has(key));
    int i = 0;
    std::int64_t l = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    std::vector<int> vi;
    std::vector<std::int64_t> vl;
    std::vector<float> vf;
    std::vector<std::string> vs;
    json.Read(key, i);
    json.Read(key, l);
    json.Read(key, f);
    json.Read(key, d);
    json.Read(key, b);
    json.Read(key, s);
    json.Read(key, vi);
    json.Read(key, vl);
    json.Read(key, vf);
    json.Read(key, vs);
    if (depth > 0) {
      if (auto inner = json.Object(key)) ReadEverything(*inner, depth - 1);
      for (const engine::JsonReader& element : json.Objects(key)) ReadEverything(element, depth - 1);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  engine::JsonReader json;
  const bool object = json.ParseObject(text);
  FUZZ_CHECK(WebRequestData::FromJson(text).has_value() == object);
  FUZZ_CHECK(WebConfigData::FromJson(text).has_value() == object);
  if (object) ReadEverything(json, 2);
  return 0;
}
