// The pause and result panels of the course and training stages.
#include "My/Scenes/PauseResultPanels.h"

#include <algorithm>
#include <string>

#include "My/Script/Controller/Pause.h"
#include "My/Script/Controller/PauseHoops.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/ResultHoops.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::Layout;

namespace {
constexpr glm::vec4 PanelBlue{0.09f, 0.14f, 0.29f, 1.0f};
constexpr glm::vec4 RowBlue{0.14f, 0.21f, 0.40f, 1.0f};
constexpr glm::vec4 Caption{0.70f, 0.76f, 0.88f, 1.0f};
constexpr glm::vec4 Failed{0.95f, 0.33f, 0.33f, 1.0f};

std::string L(const char* english, const char* japanese) {
  return AppManager::IsJP() ? japanese : english;
}

// Offset straight down from a top-centre anchor: x stays 0 and a negative y goes down, so
// TopAt(-440) puts a button's centre 440 units below the plate's top edge.
glm::vec2 TopAt(float y) {
  return {0.0f, y};
}

// A button whose caption shrinks to fit narrow slots.
engine::Button& PanelButton(engine::GameObject& parent, const std::string& handler, const std::string& label,
                            const Layout& layout, std::function<void()> onClick, glm::vec4 color,
                            int fontSize) {
  return ui::FittedButton(parent, handler, label, layout, std::move(onClick), color, fontSize);
}

// Hands back the text it was given, so the call can wrap a label's creation and still be assigned
// to a field or followed by `.bold`.
engine::Text& Outlined(engine::Text& text, float width = 3.0f) {
  text.outline = true;
  text.outlineWidth = width;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.5f};
  return text;
}

// A paid replay's button: its caption in the upper part, and below it what it costs (one
// ticket) beside the replays used so far, "(0/5)".
engine::Ref<engine::Text> AddReplayPrice(engine::Button& button, int fontSize) {
  engine::GameObject& b = button.gameObject();
  if (auto* caption = b.GetComponentInChildren<engine::Text>(true))
    ui::Place(caption->gameObject(), Layout{{0.0f, 0.42f}, {1.0f, 1.0f}, {0, -4}, {-24, 0}, {0.5f, 0.5f}});
  const float h = static_cast<float>(fontSize);
  engine::GameObject& price = ui::Node(b, "Price", Layout{{0.0f, 0.0f}, {0.5f, 0.45f}, {0, 6}, {0, 0}, {0.5f, 0.5f}});
  BuildTicketIcon(price, Layout::At({1.0f, 0.5f}, {-h * 2.0f, 0}, {h * 1.3f, h * 1.3f}));
  Outlined(ui::Label(price, "TextPrice", "1", fontSize, Layout::At({1.0f, 0.5f}, {-h * 0.8f, 0}, {h * 1.1f, h * 1.4f}),
                     ui::colors::White, engine::TextAnchor::MiddleLeft));
  return Outlined(ui::Label(b, "TextRetryNumOfTimes", "(0/5)", fontSize,
                            Layout{{0.5f, 0.0f}, {1.0f, 0.45f}, {h * 0.2f, 6}, {-h * 0.4f, 0}, {0.5f, 0.5f}},
                            ui::colors::White, engine::TextAnchor::MiddleLeft));
}

// Idle: hidden. Show: fades in while the plate pops up to its size, then rests. Hide: fades out
// back to idle. On real time, because the game's clock stands still behind the pause panel.
void AddPanelAnimation(engine::GameObject& panel, engine::Transform& plate, bool withHide) {
  auto& animator = panel.AddComponent<engine::Animator>();
  animator.updateMode = engine::Animator::UpdateMode::UnscaledTime;
  engine::Ref<engine::Transform> plateRef(plate);
  auto alpha = [](engine::GameObject& o, float a) {
    if (auto* group = o.GetComponent<engine::CanvasGroup>()) group->alpha = a;
  };
  constexpr double ShowSeconds = 0.25;
  constexpr double HideSeconds = 0.18;
  animator.AddState("Idol", {[alpha](engine::GameObject& o, double) { alpha(o, 0.0f); }, 0.0, true});
  animator.AddState("Show", {[alpha, plateRef](engine::GameObject& o, double t) {
                               const double k = std::min(1.0, t / ShowSeconds);
                               alpha(o, static_cast<float>(std::min(1.0, k * 1.6)));
                               // A pop: from a little small to a touch past its size, then set.
                               const double pop = engine::EvaluateEase(engine::Ease::OutBack, k);
                               if (plateRef) plateRef->SetLocalScale(glm::vec3(static_cast<float>(0.85 + 0.15 * pop)));
                             },
                             ShowSeconds, false});
  animator.AddState("Shown", {[alpha, plateRef](engine::GameObject& o, double) {
                                alpha(o, 1.0f);
                                if (plateRef) plateRef->SetLocalScale(glm::vec3(1.0f));
                              },
                              0.0, true});
  animator.AddTransition("Idol", "Show", "Show");
  animator.AddExitTransition("Show", "Shown");
  if (withHide) {
    animator.AddState("Hide", {[alpha](engine::GameObject& o, double t) {
                                 alpha(o, 1.0f - static_cast<float>(t / HideSeconds));
                               },
                               HideSeconds, false});
    animator.AddTransition("", "Hide", "Hide");
    animator.AddExitTransition("Hide", "Idol");
  }
}
}  // namespace

namespace {
// What differs between the pause panels of the game modes.
struct PauseTexts {
  // Filled by position in the two builders below. The three strings have the same type, so
  // swapping them would still compile and put a handler's name on a button's face.
  std::string retryAll, replayHandler, replay;
  bool trainingLabel;
};
// Carries back the pieces that Pause and PauseHoops store under their own field names.
// trainingLabel stays null when the texts ask for no training label.
struct PauseParts {
  engine::Button* replay = nullptr;
  engine::GameObject* trainingLabel = nullptr;
};

// The pause button at the top right of the play screen and, over it, the panel: resume, the
// game again, the paid replay with its counter and the tickets, and the way to the title.
PauseParts BuildPauseLayout(engine::GameObject& canvas, engine::GameObject& root, PausePanel& pause,
                            const PauseTexts& texts, std::function<void()> onReplay) {
  // The pause button belongs to the stage's screen, at the top right, under both panels.
  engine::Button& pauseButton =
      ui::Button(canvas, "PushedPauseButton", "", Layout::At({1.0f, 1.0f}, {-100, -110}, {140, 140}),
                 nullptr, ui::colors::Blue, 60);
  // The pause sign: two bars, drawn rather than written.
  for (float x : {-20.0f, 20.0f})
    ui::Image(pauseButton.gameObject(), x < 0 ? "BarLeft" : "BarRight", Layout::At({0.5f, 0.5f}, {x, 0}, {24, 72}),
              ui::colors::White);
  pauseButton.keyRole = engine::Button::KeyRole::Cancel;  // Escape pauses, and Escape again resumes
  pause.canvGp = ui::Group(root);
  engine::Ref<PausePanel> ref(pause);
  pauseButton.onClick.AddListener([ref] {
    if (ref) ref->PushedPauseButton();
  });
  pause.objButtonPause = pauseButton.gameObject();

  // Touches stop here while the panel is open (the group decides whether it blocks).
  ui::Image(root, "Dim", Layout::Fill(), ui::colors::Dim);
  engine::UiImage& plate =
      ui::Image(root, "PauseDialog", Layout::At({0.5f, 0.5f}, {0, 40}, {880, 1260}), PanelBlue);
  engine::GameObject& dialog = plate.gameObject();
  ui::Image(dialog, "TopBand", Layout::Row(1.0f, -8, 16), ui::colors::Orange);

  PauseParts parts;
  if (texts.trainingLabel) {
    engine::Text& training = ui::Label(dialog, "TrainingMode", L("TRAINING", "トレーニング"), 44,
                                       Layout::Row(1.0f, -80, 64), ui::colors::Gold);
    training.bold = true;
    parts.trainingLabel = &training.gameObject();
  }
  Outlined(ui::Label(dialog, "Title", L("PAUSE", "ポーズ"), 120, Layout::Row(1.0f, -190, 150), ui::colors::White), 5.0f)
      .bold = true;
  pause.textStageType = ui::Label(dialog, "TextStageType", "", 50, Layout::Row(1.0f, -290, 70), Caption);

  const glm::vec2 buttonSize{660, 150};
  PanelButton(
      dialog, "PushedResumeButton", L("RESUME", "つづける"),
      Layout::At({0.5f, 1.0f}, TopAt(-440), buttonSize),
      [ref] {
        if (ref) ref->PushedResumeButton();
      },
      ui::colors::Orange, 64)
      .keyRole = engine::Button::KeyRole::Cancel;
  pause.objButtonRetry =
      PanelButton(
          dialog, "PushedRetryButton", texts.retryAll, Layout::At({0.5f, 1.0f}, TopAt(-615), buttonSize),
          [ref] {
            if (ref) ref->PushedRetryButton();
          },
          ui::colors::Orange, 56)
          .gameObject();

  engine::Button& replay = PanelButton(dialog, texts.replayHandler, texts.replay,
                                       Layout::At({0.5f, 1.0f}, TopAt(-790), buttonSize), std::move(onReplay),
                                       ui::colors::Orange, 48);
  parts.replay = &replay;
  pause.textRetryNumOfTimes = AddReplayPrice(replay, 38);
  pause.ticketButtonArea = BuildTicketButtonArea(dialog, Layout::At({0.5f, 1.0f}, TopAt(-925), {300, 100}));

  engine::Button& exit = PanelButton(
      dialog, "PushedExitButton", L("TITLE", "タイトルへ"),
      Layout::At({0.5f, 1.0f}, TopAt(-1100), buttonSize),
      [ref] {
        if (ref) ref->PushedExitButton();
      },
      ui::colors::Blue, 56);
  // Without the replay its rows close up: the way to the title moves into them and the plate
  // shrinks by as much.
  pause.rectDialog = dialog.GetComponent<engine::RectTransform>();
  pause.rectButtonExit = exit.gameObject().GetComponent<engine::RectTransform>();
  pause.replayRowsHeight = 310.0f;

  AddPanelAnimation(root, dialog.transform(), true);
  return parts;
}
}  // namespace

// The component is added before the layout is built, because the replay action needs a Ref to it
// and the layout stores its pieces in it.
Pause& BuildPausePanel(engine::GameObject& canvas) {
  engine::GameObject& root = ui::Node(canvas, "PausePanel", Layout::Fill());
  auto& pause = root.AddComponent<Pause>();
  engine::Ref<Pause> ref(pause);
  const PauseParts parts = BuildPauseLayout(canvas, root, pause,
                                            {L("RETRY COURSE", "最初から"), "OnClickRetryThisStage",
                                             L("RETRY THIS STAGE", "このステージをやり直す"), true},
                                            [ref] {
                                              // The string above names the button object while
                                              // this lambda makes the call, so renaming the
                                              // handler has to touch both.
                                              if (ref) ref->OnClickRetryThisStage();
                                            });
  pause.buttonRetryThisStage = parts.replay;
  // Not null here, since the texts above ask for the training label with their last value.
  pause.objTrainingMode = parts.trainingLabel;
  return pause;
}

// Follows the same steps as the course's version, with its own texts and replay handler. It passes
// false for the training label, so that part comes back null and isn't stored.
PauseHoops& BuildPauseHoopsPanel(engine::GameObject& canvas) {
  engine::GameObject& root = ui::Node(canvas, "PausePanel", Layout::Fill());
  auto& pause = root.AddComponent<PauseHoops>();
  engine::Ref<PauseHoops> ref(pause);
  const PauseParts parts = BuildPauseLayout(canvas, root, pause,
                                            {L("RETRY HOOP-9", "最初から"), "OnClickRetryThisRound",
                                             L("RETRY THIS ROUND", "このラウンドをやり直す"), false},
                                            [ref] {
                                              if (ref) ref->OnClickRetryThisRound();
                                            });
  pause.buttonRetryThisRound = parts.replay;
  return pause;
}

namespace {
// The course result's panel, or the HOOP-9 one without the course's rows and buttons (course
// label, stage rows, goal rate, longest combo, stage retry, next) and with the type's name.
void BuildResultLayout(engine::GameObject& root, Result& result, bool hoops) {
  engine::Ref<Result> ref(result);

  engine::GameObject& panel = ui::Node(root, "Panel", Layout::Fill());
  result.canvGp = ui::Group(panel);
  ui::Image(panel, "Dim", Layout::Fill(), {0.02f, 0.03f, 0.08f, 0.75f});

  // From the bottom of the safe area up: the rectangle ad's slot (where the extra-ticket offer
  // also appears: the ad waits for the offer's outcome), the button row, the tickets and the share
  // preview, then the content. The content is what the share picture shows: the scores and the
  // rank as earned, without the buttons, the offer or an ad.
  constexpr float RowY = ui::RectAdTop + 100.0f;
  constexpr float TicketsY = RowY + 160.0f;
  constexpr float ContentBottom = TicketsY + 70.0f;
  const float contentHeight = hoops ? 1060.0f : 1225.0f;
  engine::UiImage& contentPlate =
      ui::Image(panel, "ContentArea",
                Layout::At({0.5f, 0.0f}, {0, ContentBottom + contentHeight * 0.5f}, {980, contentHeight}), PanelBlue);
  ui::KeepAboveHomeBar(contentPlate.gameObject());
  engine::GameObject& content = contentPlate.gameObject();
  result.rectContentArea = content.GetComponent<engine::RectTransform>();
  ui::Image(content, "TopBand", Layout::Row(1.0f, -8, 16), ui::colors::Orange);

  auto caption = [&](const std::string& name, const std::string& text,
                     glm::vec4 color) -> engine::GameObject& {
    engine::Text& t =
        Outlined(ui::Label(content, name, text, 104, Layout::Row(1.0f, -100, 130), color), 5.0f);
    t.bold = true;
    return t.gameObject();
  };
  if (!hoops) {
    result.objTextFailed = &caption("TextFailed", L("FAILED", "失敗…"), Failed);
    result.objTextCompleted = &caption("TextCompleted", L("COMPLETED!", "クリア！"), ui::colors::Gold);
  }
  result.objTextResult = &caption("TextResult", L("RESULT", "リザルト"), ui::colors::White);
  engine::Ref<engine::Text>& subtitle =
      hoops ? static_cast<ResultHoops&>(result).textTypeName : result.textCourseNumber;
  subtitle = ui::Label(content, hoops ? "TextTypeName" : "TextCourseNumber", "", 46,
                       Layout::Row(1.0f, -195, 64), hoops ? ui::colors::Gold : Caption);

  ui::Label(content, "TotalCapt", hoops ? L("SCORE", "スコア") : L("TOTAL SCORE", "トータルスコア"), 38,
            Layout::Row(1.0f, -262, 50), Caption);
  result.textScore = Outlined(
      ui::Label(content, "TextScore", "0", 116, Layout::Row(1.0f, -345, 124), ui::colors::White), 4.0f);
  result.textScore->bold = true;
  // A new best: a badge beside the caption, popped in once the count has stood.
  engine::UiImage& newBest =
      ui::Image(content, "NewBest", Layout::At({0.5f, 1.0f}, {320, -258}, {240, 54}), ui::colors::Gold);
  newBest.raycastTarget = false;
  ui::Label(newBest.gameObject(), "NewBestCapt", L("NEW BEST!", "ベスト更新！"), 32, Layout::Fill(), PanelBlue).bold = true;
  result.objNewBest = newBest.gameObject();
  newBest.gameObject().SetActive(false);

  // The three stage rows.
  const std::string stageNames[3] = {L("1st", "1面"), L("2nd", "2面"), L("final", "最終面")};
  engine::Ref<engine::Text>* capts[3] = {&result.textScore1Capt, &result.textScore2Capt,
                                         &result.textScore3Capt};
  engine::Ref<engine::Text>* scores[3] = {&result.textScore1, &result.textScore2, &result.textScore3};
  for (int i = 0; i < (hoops ? 0 : 3); ++i) {
    const float y = -445.0f - 74.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    ui::Image(content, "StageRow" + n, Layout::Row(1.0f, y, 66, 90), RowBlue);
    *capts[i] =
        ui::Label(content, "TextScore" + n + "Capt", stageNames[i], 42,
                  Layout::At({0.0f, 1.0f}, {270, y}, {300, 60}), Caption, engine::TextAnchor::MiddleLeft);
    *scores[i] = ui::Label(content, "TextScore" + n, "?", 48, Layout::At({1.0f, 1.0f}, {-300, y}, {360, 60}),
                           ui::colors::White, engine::TextAnchor::MiddleRight);
  }

  // Shot figures: a caption, the rate and the counts. The numbers stand in two columns: the
  // rates, and the counts under the stage scores, each right-aligned on one edge.
  auto statRow = [&](const std::string& name, const std::string& label, float y,
                     engine::Ref<engine::Text>& rate, engine::Ref<engine::Text>* count) {
    ui::Label(content, name + "Capt", label, 40, Layout::At({0.0f, 1.0f}, {270, y}, {300, 56}), Caption,
              engine::TextAnchor::MiddleLeft);
    rate = ui::Label(content, "Text" + name + (count ? "Rate" : ""), "0%", 46,
                     Layout::At({1.0f, 1.0f}, {-420, y}, {260, 56}), ui::colors::White,
                     engine::TextAnchor::MiddleRight);
    if (count)
      *count =
          ui::Label(content, "Text" + name + "Num", "0/0", 40, Layout::At({1.0f, 1.0f}, {-230, y}, {220, 56}),
                    Caption, engine::TextAnchor::MiddleRight);
  };
  if (hoops) {
    statRow("Swish", L("SWISH", "スウィッシュ率"), -500, result.textSwishRate, &result.textSwishNum);
  } else {
    statRow("Goal", L("GOALS", "ゴール率"), -680, result.textGoalRate, &result.textGoalNum);
    statRow("Swish", L("SWISH", "スウィッシュ率"), -745, result.textSwishRate, &result.textSwishNum);
    statRow("MaxCombo", L("MAX COMBO", "最大コンボ"), -810, result.textMaxCombo, nullptr);
  }

  // The rank: a big letter in its grade's colour, the bonus badge beside it.
  // HOOP-9 has fewer rows above its rank, which moves up into their place.
  const float rankY = hoops ? -740.0f : -985.0f;
  // The burst behind the letter as it lands: rays from its middle, long and short by turns.
  engine::GameObject& burst = ui::Node(content, "RankBurst", Layout::At({0.5f, 1.0f}, {-110, rankY - 30}, {420, 420}));
  ui::Group(burst);
  for (int i = 0; i < 12; ++i) {
    engine::GameObject& spoke = ui::Node(burst, "Ray" + std::to_string(i), Layout::Fill());
    spoke.transform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f * static_cast<float>(i)});
    const bool longRay = i % 2 == 0;
    ui::Image(spoke, "Bar", Layout::At({0.5f, 0.5f}, {longRay ? 170.0f : 150.0f, 0}, {longRay ? 110.0f : 60.0f, 14}),
              {1.0f, 0.86f, 0.35f, 0.95f})
        .raycastTarget = false;
  }
  result.objRankBurst = burst;
  burst.SetActive(false);
  engine::GameObject& rankGroup =
      ui::Node(content, "RankGroup", Layout::At({0.5f, 1.0f}, {-110, rankY}, {420, 300}));
  result.rectTextRank = rankGroup.GetComponent<engine::RectTransform>();
  result.canvGpTextRank = ui::Group(rankGroup);
  result.textRankCapt = ui::Label(rankGroup, "TextRankCapt", L("RANK", "ランク"), 44, Layout::Row(1.0f, -30, 60), Caption);
  result.textRank = Outlined(
      ui::Label(rankGroup, "TextRank", "-", 210, Layout::Row(0.0f, 120, 240), ui::colors::White), 6.0f);
  result.textRank->bold = true;

  engine::UiImage& badge = ui::Image(
      content, "RankBonus", Layout::At({0.5f, 1.0f}, {250, rankY - 10}, {280, 200}), ui::colors::Gold);
  result.rectRankBonus = badge.gameObject().GetComponent<engine::RectTransform>();
  ui::Label(badge.gameObject(), "RankBonusCapt", L("RANK BONUS", "ランクボーナス"), 34,
            Layout::Row(1.0f, -36, 50), PanelBlue)
      .bold = true;
  BuildTicketIcon(badge.gameObject(), Layout::At({0.5f, 0.0f}, {-70, 70}, {84, 84}));
  result.textRankBonusNum = ui::Label(badge.gameObject(), "TextRankBonusNum", "0", 80,
                                      Layout::At({0.5f, 0.0f}, {50, 72}, {150, 100}), PanelBlue);
  result.textRankBonusNum->bold = true;

  ui::Label(content, "RankingRankCapt",
            hoops ? L("HOOP-9 RANK", "HOOP-9 ランキング") : L("WORLD RANK", "総合ランキング"), 38,
            Layout::At({0.5f, 0.0f}, {-225, 52}, {420, 56}), Caption, engine::TextAnchor::MiddleRight);
  // A clear gap between the caption and the number that follows it.
  result.textRankingRank =
      ui::Label(content, "TextRankingRank", "", 52, Layout::At({0.5f, 0.0f}, {195, 52}, {360, 64}),
                ui::colors::White, engine::TextAnchor::MiddleLeft);

  // Below the content: the share preview, the tickets, then the button row.
  // The preview keeps the content's shape (980 by its height), 110 high.
  engine::GameObject& preview = ui::Node(
      panel, "RawImageShare", Layout::At({0.0f, 0.0f}, {130, TicketsY}, {110.0f * 980.0f / contentHeight, 110}));
  result.rawImageShare = &preview.AddComponent<engine::RawImage>();
  result.rawImageShare->raycastTarget = false;
  result.ticketButtonArea = BuildTicketButtonArea(panel, Layout::At({1.0f, 0.0f}, {-190, TicketsY}, {300, 100}));

  ui::KeepAboveHomeBar(preview);
  ui::KeepAboveHomeBar(result.ticketButtonArea->gameObject());
  engine::GameObject& row = ui::Node(panel, "ButtonArea", Layout::Row(0.0f, RowY, 170, 30));
  ui::KeepAboveHomeBar(row);
  result.canvGpButtonArea = ui::Group(row);
  const glm::vec2 slot{240, 160};
  const Layout inRow = Layout::At({0.0f, 0.5f}, {0, 0}, slot);
  result.objButtonBackTitle = PanelButton(
                                  row, "PushedExitButton", L("TITLE", "タイトル"), inRow,
                                  [ref] {
                                    if (ref) ref->PushedExitButton();
                                  },
                                  ui::colors::Blue, 40)
                                  .gameObject();
  result.objButtonRetry = PanelButton(
                              row, "PushedRetryButton", L("RETRY", "リトライ"), inRow,
                              [ref] {
                                if (ref) ref->PushedRetryButton();
                              },
                              ui::colors::Orange, 40)
                              .gameObject();
  if (!hoops) {
    engine::Button& retryStage = PanelButton(
        row, "OnClickRetryThisStage", L("STAGE", "ステージ"), inRow,
        [ref] {
          if (ref) ref->OnClickRetryThisStage();
        },
        ui::colors::Orange, 40);
    result.buttonRetryThisStage = retryStage;
    result.textRetryNumOfTimes = AddReplayPrice(retryStage, 32);
    result.objButtonNext = PanelButton(
                               row, "PushedNextButton", L("NEXT", "次へ"), inRow,
                               [ref] {
                                 if (ref) ref->PushedNextButton();
                               },
                               ui::colors::Orange, 40)
                               .gameObject();
  }
  result.objButtonLB = PanelButton(
                           row, "PushedLBButton", L("RANKING", "ランキング"), inRow,
                           [ref] {
                             if (ref) ref->PushedLBButton();
                           },
                           ui::colors::Blue, 40)
                           .gameObject();
  result.objButtonShare = PanelButton(
                              row, "PushedShareButton", L("SHARE", "シェア"), inRow,
                              [ref] {
                                if (ref) ref->PushedShareButton();
                              },
                              ui::colors::Blue, 40)
                              .gameObject();
  result.objDummy = ui::Node(row, "Dummy", inRow);
  result.colorMainButton = ui::colors::Orange;
  result.colorButton = ui::colors::Blue;

  // The extra-ticket offer, once the grade has landed: in the ad's slot under the button row,
  // clear of the grade, the bonus badge and the share picture.
  engine::GameObject& offer = ui::Node(panel, "RankBonusPlus", ui::RectAdSlot());
  ui::KeepAboveHomeBar(offer);
  result.canvGpRankBonusPlus = ui::Group(offer);
  result.rectRankBonusPlus = offer.GetComponent<engine::RectTransform>();
  ui::Image(offer, "OfferPlate", Layout::Fill(), {0.98f, 0.55f, 0.16f, 1.0f});
  ui::Label(offer, "OfferCapt", L("WATCH A VIDEO FOR MORE TICKETS", "動画を見てチケットをもう一度"), 38,
            Layout::Row(1.0f, -52, 70, 24), ui::colors::White)
      .bold = true;
  BuildTicketIcon(offer, Layout::At({0.5f, 0.0f}, {-330, 105}, {100, 100}));
  result.textNumTicketRankBonusPlus =
      Outlined(ui::Label(offer, "TextNumTicketRankBonusPlus", "0", 84, Layout::At({0.5f, 0.0f}, {-160, 105}, {220, 110}),
                         ui::colors::White, engine::TextAnchor::MiddleLeft),
               4.0f);
  PanelButton(
      offer, "OnClickRankBonusTicketsClaim", L("WATCH", "動画を見る"),
      Layout::At({0.5f, 0.0f}, {210, 105}, {400, 130}),
      [ref] {
        if (ref) ref->OnClickRankBonusTicketsClaim();
      },
      ui::colors::Blue, 48);
  offer.SetActive(false);

  AddPanelAnimation(panel, content.transform(), false);
  panel.SetActive(false);
}
}  // namespace

// The flag and the component's type belong together: false goes with a plain Result, because true
// would make the layout cast it to ResultHoops.
Result& BuildResultPanel(engine::GameObject& canvas) {
  engine::GameObject& root = ui::Node(canvas, "ResultPanel", Layout::Fill());
  auto& result = root.AddComponent<Result>();
  BuildResultLayout(root, result, false);
  return result;
}

// Fills the inherited Result fields and, through the flag, the type name that ResultHoops adds.
// The link to the game isn't made here: the nine-hoop scene sets gameCtrlH and gameCtrl on the
// returned object.
ResultHoops& BuildResultHoopsPanel(engine::GameObject& canvas) {
  engine::GameObject& root = ui::Node(canvas, "ResultPanel", Layout::Fill());
  auto& result = root.AddComponent<ResultHoops>();
  BuildResultLayout(root, result, true);
  return result;
}
