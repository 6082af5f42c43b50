#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 named object layers. The first few are the engine's own; the game names the others
// at start (e.g. "Ball"). Physics filters contacts and rays by layer.
class Layers {
 public:
  static constexpr int Count = 32;
  static void Define(int layer, std::string name);
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  // Bit mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);

 private:
  static std::array<std::string, Count>& Table();
};

inline int LayerOf(std::string_view name) {
  return Layers::NameToLayer(name);
}

}  // namespace engine
