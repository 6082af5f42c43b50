/*
 * Turns a row's stored rank, name, score and ownership into what its texts and images show.
 * Setters store first and then call Draw, which rewrites the whole row from the fields, so no
 * setter has to know what another one changed.
 */
#include "My/Script/UIParts/RankingRow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace {
constexpr glm::vec4 PlateOdd{0.14f, 0.21f, 0.40f, 1.0f};
constexpr glm::vec4 PlateMine{0.42f, 0.26f, 0.08f, 1.0f};
constexpr glm::vec4 BadgePlain{0.07f, 0.10f, 0.22f, 1.0f};
constexpr glm::vec4 Medals[3] = {
    {0.93f, 0.72f, 0.18f, 1.0f}, {0.66f, 0.70f, 0.76f, 1.0f}, {0.75f, 0.46f, 0.24f, 1.0f}};
}  // namespace

void RankingRow::Awake() {
  isStarted = true;
  Draw();
}

// Values given before Awake are only kept; Awake then draws them.
void RankingRow::SetValues(int r, const std::string& name, int s, glm::vec4 color) {
  rank = r;
  playerName = name;
  score = s;
  colorText = color;
  if (isStarted) Draw();
}

void RankingRow::SetPlayerName(const std::string& name) {
  playerName = name;
  Draw();
}

void RankingRow::SetMine(bool mine) {
  isMine = mine;
  Draw();
}

void RankingRow::Draw() {
  if (textRank) {
    textRank->text = std::to_string(rank);
    textRank->color = colorText;
  }
  if (textPlayerName) {
    textPlayerName->text = playerName;
    textPlayerName->color = colorText;
  }
  if (textScore) {
    textScore->text = engine::FormatNumber("#,0", score);
    textScore->color = colorText;
  }
  if (imagePlate) imagePlate->color = isMine ? PlateMine : PlateOdd;
  if (objTagMine) objTagMine->SetActive(isMine);
  // Equal edges, such as the default zeros, leave the name where the layout put it.
  if (textPlayerName && nameRight > nameLeft)
    if (auto* rect = textPlayerName->GetComponent<engine::RectTransform>()) {
      // With nameLeft 100, nameRight 500 and tagWidth 80, the player's own row gets centre 340 and
      // width 320, other rows centre 300 and width 400.
      const float left = nameLeft + (isMine ? tagWidth : 0.0f);
      rect->anchoredPosition.x = (left + nameRight) / 2;
      rect->sizeDelta.x = nameRight - left;
    }
  // The player's own row keeps a plain badge, so its coloured rank stays readable.
  if (imageRankBadge)
    imageRankBadge->color = !isMine && rank >= 1 && rank <= 3 ? Medals[rank - 1] : BadgePlain;
}
