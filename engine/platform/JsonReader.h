#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Fills plain records from JSON by field name. A field that is missing, null or of another type
// leaves the caller's value (its default) alone, so a record reads as "whatever the answer
// carried, defaults for the rest". The JSON library stays inside JsonReader.cpp.
class JsonReader {
 public:
  enum class Kind { Missing, Null, Bool, Integer, Float, String, Array, Object };

  JsonReader();
  ~JsonReader();
  JsonReader(JsonReader&&) noexcept;
  JsonReader& operator=(JsonReader&&) noexcept;
  JsonReader(const JsonReader&);
  JsonReader& operator=(const JsonReader&);

  // False (and the reader empty) when the text is not JSON.
  bool Parse(std::string_view text);
  // Parse and require an object at the top.
  bool ParseObject(std::string_view text) { return Parse(text) && IsObject(); }
  bool IsObject() const;

  bool Has(std::string_view key) const { return KindOf(key) != Kind::Missing; }
  Kind KindOf(std::string_view key) const;
  std::vector<std::string> Keys() const;

  // Each returns true when it assigned. Integers must fit the target; a float field takes any
  // number; an array is taken only when every element has the element type.
  bool Read(std::string_view key, int& out) const;
  bool Read(std::string_view key, std::int64_t& out) const;
  bool Read(std::string_view key, float& out) const;
  bool Read(std::string_view key, double& out) const;
  bool Read(std::string_view key, bool& out) const;
  bool Read(std::string_view key, std::string& out) const;
  bool Read(std::string_view key, std::vector<int>& out) const;
  bool Read(std::string_view key, std::vector<std::int64_t>& out) const;
  bool Read(std::string_view key, std::vector<float>& out) const;
  bool Read(std::string_view key, std::vector<std::string>& out) const;
  // A nested object, for records inside records.
  std::optional<JsonReader> Object(std::string_view key) const;
  // The objects of an array field (other elements are skipped).
  std::vector<JsonReader> Objects(std::string_view key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
