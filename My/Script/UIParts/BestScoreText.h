#pragma once

#include <functional>

#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// A best score with thousands grouping and its rank letter in the grade's colour; "---" and a
// white "-" for a best below 0 (never finished).
void ShowBestScore(int best, const engine::Ref<engine::Text>& score, const engine::Ref<engine::Text>& rank,
                   const std::function<int(int)>& gradeOf);
