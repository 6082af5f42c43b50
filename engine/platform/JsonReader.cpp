/*
 * Parses JSON text into a nlohmann value held behind impl_ and copies single fields out of it into
 * plain C++ variables. A lookup by key goes through Find, then a type check, with a range check
 * for integers, and the output is written only after they pass. Nested objects come out as readers
 * of their own, holding copies. A moved-from reader has a null impl_, which lookups treat as a
 * reader with no fields.
 */
#include "engine/platform/JsonReader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

struct JsonReader::Impl {
  nlohmann::json value;
};

namespace {

using Json = nlohmann::json;

// The pointer aims into the tree that was searched, so it holds only until that tree is changed or
// freed.
const Json* Find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Unsigned is tested first because is_number_integer is true for unsigned values too, and one
// above the int64 range would come out wrong through the signed branch. 3000000000 read into an
// int exceeds 2147483647, so the result is false and out keeps its value.
template <typename Int>
bool ToInt(const Json& j, Int& out) {
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(v);
    return true;
  }
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
    out = static_cast<Int>(v);
    return true;
  }
  return false;
}

template <typename Float>
bool ToFloat(const Json& j, Float& out) {
  if (!j.is_number()) return false;
  out = static_cast<Float>(j.get<double>());
  return true;
}

bool ToString(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

// Elements gather in a local vector, so [1, 2, "x"] read as integers fails at the third and leaves
// out as it was. An empty array succeeds and empties out.
template <typename T, typename Convert>
bool ToVector(const Json* j, std::vector<T>& out, Convert convert) {
  if (!j || !j->is_array()) return false;
  std::vector<T> values;
  values.reserve(j->size());
  for (const auto& element : *j) {
    T v{};
    if (!convert(element, v)) return false;
    values.push_back(std::move(v));
  }
  out = std::move(values);
  return true;
}

}  // namespace

JsonReader::JsonReader() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr must see the whole type to delete it.
JsonReader::~JsonReader() = default;
JsonReader::JsonReader(JsonReader&&) noexcept = default;
JsonReader& JsonReader::operator=(JsonReader&&) noexcept = default;
JsonReader::JsonReader(const JsonReader& other)
    : impl_(std::make_unique<Impl>(other.impl_ ? *other.impl_ : Impl{})) {}
JsonReader& JsonReader::operator=(const JsonReader& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(other.impl_ ? *other.impl_ : Impl{});
  return *this;
}

bool JsonReader::Parse(std::string_view text) {
  // A moved-from reader may be parsed into again.
  if (!impl_) impl_ = std::make_unique<Impl>();
  // No exceptions: a malformed answer is an ordinary event, reported as false.
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    // Drops the previous document, so a failed parse leaves no old fields to read.
    impl_->value = Json();
    return false;
  }
  impl_->value = std::move(parsed);
  return true;
}

bool JsonReader::IsObject() const {
  return impl_ && impl_->value.is_object();
}

JsonReader::Kind JsonReader::KindOf(std::string_view key) const {
  const Json* j = impl_ ? Find(impl_->value, key) : nullptr;
  if (!j) return Kind::Missing;
  if (j->is_null()) return Kind::Null;
  if (j->is_boolean()) return Kind::Bool;
  // Integers must be tested before is_number, which is true for them as well: 3 is Integer, 3.0 is
  // Float.
  if (j->is_number_integer()) return Kind::Integer;
  if (j->is_number()) return Kind::Float;
  if (j->is_string()) return Kind::String;
  if (j->is_array()) return Kind::Array;
  return Kind::Object;
}

std::vector<std::string> JsonReader::Keys() const {
  std::vector<std::string> keys;
  if (!IsObject()) return keys;
  for (auto it = impl_->value.begin(); it != impl_->value.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Declares j and returns from the calling method, so it fits only in a bool method with a
// parameter named key.
#define BRONDEL_FIND_OR_FALSE                                \
  const Json* j = impl_ ? Find(impl_->value, key) : nullptr; \
  if (!j) return false

bool JsonReader::Read(std::string_view key, int& out) const {
  BRONDEL_FIND_OR_FALSE;
  return ToInt(*j, out);
}
bool JsonReader::Read(std::string_view key, std::int64_t& out) const {
  BRONDEL_FIND_OR_FALSE;
  return ToInt(*j, out);
}
bool JsonReader::Read(std::string_view key, float& out) const {
  BRONDEL_FIND_OR_FALSE;
  return ToFloat(*j, out);
}
bool JsonReader::Read(std::string_view key, double& out) const {
  BRONDEL_FIND_OR_FALSE;
  return ToFloat(*j, out);
}
bool JsonReader::Read(std::string_view key, bool& out) const {
  BRONDEL_FIND_OR_FALSE;
  if (!j->is_boolean()) return false;
  out = j->get<bool>();
  return true;
}
bool JsonReader::Read(std::string_view key, std::string& out) const {
  BRONDEL_FIND_OR_FALSE;
  return ToString(*j, out);
}
#undef BRONDEL_FIND_OR_FALSE

bool JsonReader::Read(std::string_view key, std::vector<int>& out) const {
  return ToVector(impl_ ? Find(impl_->value, key) : nullptr, out, ToInt<int>);
}
bool JsonReader::Read(std::string_view key, std::vector<std::int64_t>& out) const {
  return ToVector(impl_ ? Find(impl_->value, key) : nullptr, out, ToInt<std::int64_t>);
}
bool JsonReader::Read(std::string_view key, std::vector<float>& out) const {
  return ToVector(impl_ ? Find(impl_->value, key) : nullptr, out, ToFloat<float>);
}
bool JsonReader::Read(std::string_view key, std::vector<std::string>& out) const {
  return ToVector(impl_ ? Find(impl_->value, key) : nullptr, out, ToString);
}

std::optional<JsonReader> JsonReader::Object(std::string_view key) const {
  const Json* j = impl_ ? Find(impl_->value, key) : nullptr;
  if (!j || !j->is_object()) return std::nullopt;
  JsonReader child;
  child.impl_->value = *j;
  return child;
}

// [{}, 5, {}] gives two readers, so positions need not match those in the array; a missing field
// and an empty array both give an empty vector.
std::vector<JsonReader> JsonReader::Objects(std::string_view key) const {
  std::vector<JsonReader> out;
  const Json* j = impl_ ? Find(impl_->value, key) : nullptr;
  if (!j || !j->is_array()) return out;
  for (const auto& element : *j) {
    if (!element.is_object()) continue;
    JsonReader child;
    child.impl_->value = element;
    out.push_back(std::move(child));
  }
  return out;
}

}  // namespace engine
