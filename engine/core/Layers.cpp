/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks by linear
 * search.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::Count>& Layers::Table() {
  static std::array<std::string, Count> table = [] {
    std::array<std::string, Count> t{};
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    return t;
  }();
  return table;
}

void Layers::Define(int layer, std::string name) {
  if (layer >= 0 && layer < Count) Table()[layer] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
  // Slots without a name hold empty strings, so an empty name would otherwise match the first of
  // them.
  if (name.empty()) return -1;
  const auto& t = Table();
  for (int i = 0; i < Count; ++i)
    if (t[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < Count ? Table()[layer] : none;
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

}  // namespace engine
