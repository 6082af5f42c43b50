#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The help pages of the settings dialog, one shown at a time, turned with previous and next.
class HelpPages : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> objPages;
  engine::Ref<engine::Text> textPageNumber;
  engine::Ref<engine::Button> btnPrev, btnNext;

  void OnEnable() override;  // every opening starts at the first page
  void ShowPage(int index);
  void OnClickPrev();
  void OnClickNext();
  int currentPage() const { return current_; }

 private:
  int current_ = 0;
};
