// The animated texts that show the player's leaderboard position.
#include <array>

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/DataManager.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"

namespace {
constexpr std::array<const char*, 6> Spinner{".  ", ".. ", "...", " ..", "  .", "   "};
constexpr double SpinnerStepSeconds = 0.05;

void Show(const engine::Ref<engine::Text>& text, const std::string& s) {
  if (text) text->text = s;
}

// Values only, no captures: the sequence belongs to the caller's component and may outlive
// nothing it does not own.
engine::Task RankTextSequence(engine::Ref<engine::Text> text, bool hoops) {
  Show(text, "");
  co_await engine::NextFrame{};
  // The HOOP-9 text starts one frame after the overall one.
  if (hoops) co_await engine::NextFrame{};
  if (DataManager* data = DataManager::Instance()) {
    if (hoops) {
      data->GetRankingRankHoopsSetTmp();
    } else {
      data->GetRankingRankSetTmp(0, 0);
    }
  }
  for (std::size_t frame = 0;; frame = (frame + 1) % Spinner.size()) {
    const DataManager* data = DataManager::Instance();
    const int position = !data ? 0 : hoops ? data->rankingRankHoops : data->rankingRank;
    if (position != -1) {
      Show(text, AppManager::RankPositionText(position));
      co_return;
    }
    Show(text, Spinner[frame]);
    co_await engine::WaitForSeconds(SpinnerStepSeconds);
  }
}
}  // namespace

std::string AppManager::RankPositionText(int position) {
  if (position == 0) return "---";
  const std::string number = engine::FormatNumber("#,0", position);
  return IsJP() ? number + " 位" : number;
}

void AppManager::SetTotalRankText(engine::Component& owner, engine::Ref<engine::Text> text) {
  owner.StartCoroutine(RankTextSequence(std::move(text), false));
}

void AppManager::SetHoopsRankText(engine::Component& owner, engine::Ref<engine::Text> text) {
  owner.StartCoroutine(RankTextSequence(std::move(text), true));
}
