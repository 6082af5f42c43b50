/*
 * Fills a score label and a rank label from one number; either label may be missing, and gradeOf
 * supplies the grade that picks both letter and colour.
 */
#include "My/Script/UIParts/BestScoreText.h"

#include "My/Script/Manager/DataManager.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Text.h"

void ShowBestScore(int best, const engine::Ref<engine::Text>& score, const engine::Ref<engine::Text>& rank,
                   const std::function<int(int)>& gradeOf) {
  const DataManager* data = DataManager::Instance();
  if (best < 0 || !data) {
    if (score) score->text = "---";
    if (rank) {
      rank->text = "-";
      rank->color = glm::vec4(1.0f);
    }
    return;
  }
  const int grade = gradeOf(best);
  if (score) score->text = engine::FormatNumber("#,0", best);
  if (rank) {
    rank->text = DataManager::RankString(grade);
    // A grade outside the colour list leaves the label's present colour.
    if (grade >= 0 && grade < static_cast<int>(data->colorRankText.size()))
      rank->color = data->colorRankText[static_cast<std::size_t>(grade)];
  }
}
