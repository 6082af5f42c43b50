#pragma once

#include <functional>
#include <string>
#include <glm/glm.hpp>
#include <vector>

#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/DataClass/RankingRowData.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace engine {
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine
class RankingRow;
class TabButton;

// "DialogRanking": the course-mode leaderboards, one tab per ranking (0 = the total, then one
// per course), each as the top 100 or the rows around the player. One page from the server,
// the ranks worked out here, the player's row in its own colour and scrolled into view.
class RankingDialogController : public DialogBaseController {
 public:
  static constexpr int PageLimit = 100;
  enum class ListState { Empty, Connecting, List, Error };

  std::vector<engine::Ref<TabButton>> tabButtons;
  std::vector<engine::Ref<TabButton>> tabTop100OrMyRankButtons;
  engine::Prefab templateRankRow;
  engine::Ref<engine::RectTransform> scrollContent;
  engine::Ref<engine::RectTransform> rectScrollView;
  engine::Ref<engine::ScrollRect> scrollRect;
  glm::vec4 colorNormal{1.0f};
  glm::vec4 colorMe{1.0f, 0.82f, 0.25f, 1.0f};
  engine::Ref<engine::GameObject> objConnecting;
  engine::Ref<engine::GameObject> objError;
  // Shown over an empty list, saying which board it is and why it is empty: nobody has a
  // score there yet, or (around me) the player has none.
  engine::Ref<engine::GameObject> objNoEntries;
  engine::Ref<engine::Text> textNoEntries;
  bool isShown = false;
  std::vector<RankingRowData> listRankRowData;
  engine::Ref<RankingRow> rowPlayer;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;

  void OnTabSelected(int tabIndex);
  void OnTop100OrMyRankSelected(int tabIndex);
  void OnClickClose();

  void RequestGetRankList();
  void CallbackGetRankList(const WebRequestData* data);
  void AllocateRankRow();
  void AllocateNoneValue();
  engine::Task ScrollToMyRank(engine::Ref<RankingRow> row);

  ListState listState() const { return state_; }
  // The row widgets under scrollContent, top to bottom.
  std::vector<RankingRow*> Rows() const;

 protected:
  // Whether the player has a score this ranking can place (around-me mode asks first).
  virtual bool PlayerHasScore() const;
  // The board shown, as a player calls it ("course 2"), and what to play to get on it.
  virtual std::string BoardName() const;
  virtual std::string WhatToPlay() const;
  virtual void SendRankListRequest(bool isTop100, std::function<void(const WebRequestData*)> callback);

 private:
  void DrawTabs(const std::vector<engine::Ref<TabButton>>& tabs, int selected);
  void ShowIndicators(bool connecting, bool error);
  void ShowEmpty(bool playerHasNoScore);

  ListState state_ = ListState::Empty;
  // Each request's number; an answer to an older one is dropped (the player switched since).
  int requestSerial_ = 0;
};

// "DialogRankingHoops": the HOOP-9 leaderboard, the course dialog without course tabs.
class RankingHoopsDialogController : public RankingDialogController {
 protected:
  bool PlayerHasScore() const override;
  std::string BoardName() const override;
  std::string WhatToPlay() const override;
  void SendRankListRequest(bool isTop100, std::function<void(const WebRequestData*)> callback) override;
};
