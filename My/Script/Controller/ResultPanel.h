#pragma once

// What the pieces of the result panel (Result.cpp, ResultRecords.cpp, ResultRankBonus.cpp,
// ResultShare.cpp) share: the show's timings and small steps.
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace result_panel {

// The rank-bonus show: the letter drops in, the badge pops, then the way on comes back.
inline constexpr double RankGroupDelay = 1.0;
inline constexpr double RankGroupFadeSeconds = 0.3;
inline constexpr double RankGroupDropSeconds = 1.8;
inline constexpr float RankGroupStartScale = 10.0f;
inline constexpr double BadgeDelay = 3.0;
inline constexpr double BadgePopSeconds = 0.6;
inline constexpr double ButtonsBackAfterBonus = 3.8;
inline constexpr double ButtonRowFadeSeconds = 0.3;
inline constexpr double ShareCaptureAfterBonus = 0.3;
inline constexpr int RankBonusPlusMinimum = 3;
inline constexpr double OfferFadeSeconds = 0.2;
inline constexpr double OfferPopSeconds = 1.0;
inline constexpr double EndAdAfterReward = 0.2;
// Without a bonus the panel is up at once and these follow it.
inline constexpr double ShareCaptureDelay = 1.3;
inline constexpr double StoreReviewDelay = 1.35;
inline constexpr double EndAdDelay = 0.7;
// The score counts up as the panel opens; a new best's badge pops once it stands.
inline constexpr double ScoreCountSeconds = 0.6;
inline constexpr double NewBestPopSeconds = 0.35;
// The grade's burst: when the dropping letter first lands (the bounce's first touch), or as the
// panel opens without the drop.
inline constexpr double RankFirstLanding = 0.3636;
inline constexpr double BurstSeconds = 0.55;

inline void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}

inline void InsertTicketLog(int tickets, int kind) {
  if (DataManager* data = DataManager::Instance())
    if (data->LogMng) data->LogMng->InsertTicketLog(tickets, kind);
}

inline engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens();
}

}  // namespace result_panel
