/*
 * Builds advertisements out of ordinary UI objects and runs the clock of the full-screen one.
 * Small views live in a map by id, are made hidden and are switched on and off through that id. A
 * full-screen ad goes through ShowFullScreen, which builds its objects and stores its state in
 * current_; Tick then compares the time with shownAt, moves the countdown and swaps the buttons,
 * and Close takes it down and reports the result. Tick must keep running with one steadily growing
 * clock, because new ads start from the time it last stored and SetInBackground shifts shownAt on
 * the same scale.
 */
#include "engine/sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/ConsentFormView.h"
#include "engine/sdk/OverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine::sdk {
namespace {
using widgets::Box;

constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Ink{0.08f, 0.09f, 0.12f, 1.0f};
// Nearly opaque, so the game is barely visible behind a full-screen ad.
constexpr glm::vec4 Shade{0.02f, 0.02f, 0.04f, 0.94f};
constexpr glm::vec4 BadgeColor{0.98f, 0.80f, 0.20f, 1.0f};

// The SDK's own words follow the device's language; the creatives are the advertisers'.
bool Japanese() {
  // Without platform services the answer is false, so the words come out in English.
  const PlatformServices* platform = PlatformServices::Current();
  return platform && platform->device.IsJapanese();
}
const char* Say(const char* english, const char* japanese) {
  return Japanese() ? japanese : english;
}

// The part of the screen clear of a notch and a home bar, in pixels from the bottom left.
ScreenRect SafeArea() {
  // With no platform services there are no insets to ask for, and the whole screen counts as free.
  const PlatformServices* platform = PlatformServices::Current();
  if (platform) return platform->device.safeArea();
  return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Alpha is passed through unscaled, so a darkened panel stays as opaque as its source colour.
glm::vec4 Darker(glm::vec4 c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Both languages sit side by side, and the initialisers below are positional: headline and body in
// English, the same pair in Japanese, then the accent.
struct HouseAd {
  const char* headline;
  const char* body;
  const char* headlineJapanese;
  const char* bodyJapanese;
  glm::vec4 accent;
};

// Made-up products of the stand-in networks' house campaigns, as each would be shown to a player
// in English or in Japanese.
const HouseAd kHouseAds[][3] = {
    {{"Sky Courier", "Deliver parcels across the clouds. Free to play.", "スカイ便", "雲の上まで荷物をお届け。基本プレイ無料。",
      {0.16f, 0.55f, 0.92f, 1.0f}},
     {"Pocket Garden", "Grow a balcony jungle, one seed a day.", "ポケット菜園", "ベランダをジャングルに。毎日ひと粒ずつ。",
      {0.22f, 0.66f, 0.36f, 1.0f}},
     {"Lantern Quest", "Light the old city, street by street.", "ランタンの街", "古い街に、通りごとに灯りをともそう。",
      {0.93f, 0.55f, 0.15f, 1.0f}}},
    {{"Tidy Tiles", "Slide, match and relax. 500 calm puzzles.", "すっきりタイル", "すべらせて、そろえて、ひと息。やさしいパズル500問。",
      {0.56f, 0.36f, 0.86f, 1.0f}},
     {"Metro Chef", "Run the busiest noodle bar in town.", "まちかどラーメン", "街いちばんの人気店を切り盛りしよう。",
      {0.88f, 0.30f, 0.32f, 1.0f}},
     {"Orbit Run", "One tap. One planet. How far can you go?", "オービット・ラン", "タップひとつで惑星めぐり。どこまで行ける？",
      {0.14f, 0.62f, 0.70f, 1.0f}}},
    {{"Harbor Tycoon", "Build the biggest port on the coast.", "みなと王", "海辺でいちばんの港をつくろう。",
      {0.18f, 0.42f, 0.78f, 1.0f}},
     {"Paper Planes", "Fold, throw, and beat the wind.", "紙ひこうき", "折って、飛ばして、風に勝て。",
      {0.90f, 0.46f, 0.58f, 1.0f}},
     {"Word Forest", "Find the words hidden between the trees.", "ことばの森", "木々のあいだに隠れたことばを探そう。",
      {0.36f, 0.58f, 0.20f, 1.0f}}},
};
}  // namespace

// Any network other than "B" or "C" uses the first row. The double modulo keeps the column within
// 0 to 2 for negative numbers too: 4 gives 1, and -1 gives -1 + 3 = 2. The language is settled
// here, since the creative stores the chosen words as its own strings.
Creative Creative::House(const std::string& network, int number) {
  const int row = network == "B" ? 1 : network == "C" ? 2 : 0;
  const HouseAd& ad = kHouseAds[row][((number % 3) + 3) % 3];
  return {network, Say(ad.headline, ad.headlineJapanese), Say(ad.body, ad.bodyJapanese), ad.accent};
}

AdOverlay::AdOverlay(Engine& engine) : engine_(engine) {}

// The consent form goes first, while engine_ can still be used by its destructor. If no engine is
// current any more, the canvases are left alone, because destroying them needs the engine.
AdOverlay::~AdOverlay() {
  consentForm_.reset();
  if (!Engine::TryCurrent()) return;
  for (GameObject* o : {viewCanvas_.Get(), fullCanvas_.Get()})
    if (o) engine_.DestroyImmediate(*o);
}

// At 480 dots per inch a dp is 3 pixels. A screen that reports no density gets 1, which also keeps
// the divisions by this value in CreateView away from zero.
float AdOverlay::PixelsPerDp() {
  const float dpi = Screen::dpi();
  return dpi > 0.0f ? dpi / 160.0f : 1.0f;
}

GameObject& AdOverlay::ViewCanvas() {
  const float scale = PixelsPerDp();
  if (!viewCanvas_) {
    viewCanvas_ =
        widgets::Canvas(engine_.scenes().persistentScene(), "AdViewCanvas", ViewSortingOrder, scale);
  }
  // Written on each call, not just at creation, so a changed density is picked up the next time a
  // view is made.
  viewCanvas_->GetComponent<Canvas>()->scaleFactor = scale;
  return *viewCanvas_;
}

// Sizes are in dp because the canvas is scaled by PixelsPerDp. The frame panel is the view's root
// object: showing, hiding, measuring and destroying by id all act on it, and everything else hangs
// below it.
int AdOverlay::CreateView(const std::string& objectName, const ViewPlacement& p, const Creative& creative) {
  GameObject& canvas = ViewCanvas();
  Box box;
  if (p.bottom) {
    // On the bottom edge of the safe area: a home bar under it stays free.
    box.anchorMin = {0.0f, 0.0f};
    // The anchors span the full width, so the zero width in size means "as wide as the canvas"; x
    // and width of the placement are ignored here. The safe area is in pixels and has to be
    // divided down to dp.
    box.anchorMax = {1.0f, 0.0f};
    box.pivot = {0.5f, 0.0f};
    box.position = {0.0f, SafeArea().y / PixelsPerDp()};
    box.size = {0.0f, p.height};
  } else {
    // The placement counts y downwards from the top, while UI coordinates grow upwards, hence the
    // minus sign.
    box.anchorMin = box.anchorMax = {0.0f, 1.0f};
    box.pivot = {0.0f, 1.0f};
    box.position = {p.x, -p.y};
    box.size = {p.width, p.height};
  }
  UiImage& frame = widgets::Panel(canvas, objectName, box, Darker(creative.accent, 0.55f));
  GameObject& view = frame.gameObject();
  const float h = p.height;
  // The strip's width comes from its anchors, so the layout choice below needs it worked out from
  // the screen: 1080 pixels at 3 per dp make 360 dp.
  const float w = p.bottom ? static_cast<float>(Screen::width()) / PixelsPerDp() : p.width;
  const float edge = std::max(2.0f, h * 0.04f);
  // Inset by edge, so the darker frame shows around it as a border. The face and the panels on it
  // are no raycast targets, which leaves the frame to take the touch for the whole view.
  UiImage& face = widgets::Panel(view, "Face", Box::Fill(edge), creative.accent);
  face.raycastTarget = false;
  GameObject& f = face.gameObject();
  // Type sizes follow the view's height, so the words stay as readable as the view is large.
  auto badge = [&](float size, glm::vec2 centre) {
    UiImage& b = widgets::Panel(f, "Badge", Box::At({0.0f, 1.0f}, centre, {size * 2.6f, size * 1.3f}), BadgeColor);
    b.raycastTarget = false;
    Text& word = widgets::Label(b.gameObject(), "Text", Say("Ad", "広告"), static_cast<int>(size), Box::Fill(), Ink);
    word.bold = true;
    word.wrap = false;
  };
  // Drawn as a button but without a click handler.
  auto install = [&](const Box& where, float fontSize) {
    UiImage& plate = widgets::Panel(f, "Install", where, White);
    plate.raycastTarget = false;
    widgets::Label(plate.gameObject(), "Text", Say("Open", "開く"), static_cast<int>(fontSize), Box::Fill(), Ink)
        .bold = true;
  };
  // Shape decides the layout, not the bottom flag: 360 by 50 dp is a strip (360 > 200), 300 by 250
  // is a card (300 < 1000).
  if (w > h * 4.0f) {
    // A strip: the headline over two lines of body, the Open button at the right end.
    badge(h * 0.2f, {h * 0.33f, -h * 0.2f});
    // Space kept free on each side of the text, for the badge and for the button. With stretched
    // anchors an offset of (left - right) / 2 and a size of -(left + right) give exactly these
    // margins: at h = 50 they are 33 and 77.5, so the offset is -22.25 and the size -110.5. The
    // button reaches 72.5 in from the right and stays clear of the text.
    const float left = h * 0.66f, right = h * 1.55f;
    const Box top{{0.0f, 0.52f}, {1.0f, 1.0f}, {(left - right) * 0.5f, 0}, {-(left + right), 0}, {0.5f, 0.5f}};
    const Box bottom{{0.0f, 0.0f}, {1.0f, 0.52f}, {(left - right) * 0.5f, 0}, {-(left + right), 0}, {0.5f, 0.5f}};
    widgets::Label(f, "Headline", creative.headline, static_cast<int>(h * 0.3f), top, White, TextAnchor::MiddleLeft)
        .bold = true;
    widgets::Label(f, "Body", creative.body, static_cast<int>(h * 0.2f), bottom, White, TextAnchor::UpperLeft);
    install(Box::At({1.0f, 0.5f}, {-h * 0.8f, 0}, {h * 1.3f, h * 0.56f}), h * 0.26f);
  } else {
    // A card: badge and headline, two lines of body, then who shows it and the Open button.
    badge(h * 0.12f, {h * 0.2f, -h * 0.14f});
    // Margin of the card's text. The headline adds 0.44 h on the left to pass the badge: at h =
    // 250 it starts 25 + 110 = 135 in and ends 25 before the right edge.
    const float side = h * 0.1f;
    widgets::Label(f, "Headline", creative.headline, static_cast<int>(h * 0.2f),
                   Box{{0.0f, 0.68f}, {1.0f, 1.0f}, {h * 0.22f, 0}, {-side * 2 - h * 0.44f, 0}, {0.5f, 0.5f}}, White,
                   TextAnchor::MiddleLeft)
        .bold = true;
    widgets::Label(f, "Body", creative.body, static_cast<int>(h * 0.13f),
                   Box{{0.0f, 0.3f}, {1.0f, 0.68f}, {0, 0}, {-side * 2, 0}, {0.5f, 0.5f}}, White,
                   TextAnchor::UpperLeft);
    widgets::Label(f, "Network", std::string(Say("Sponsored · network ", "スポンサー · ネットワーク ")) + creative.network,
                   static_cast<int>(h * 0.11f),
                   Box{{0.0f, 0.0f}, {1.0f, 0.3f}, {-h * 0.45f, 0}, {-side * 2 - h * 0.9f, 0}, {0.5f, 0.5f}},
                   {1, 1, 1, 0.8f}, TextAnchor::MiddleLeft);
    install(Box::At({1.0f, 0.0f}, {-side - h * 0.45f, h * 0.16f}, {h * 0.9f, h * 0.24f}), h * 0.16f);
  }
  // Hidden until SetViewShown, so a caller can prepare a view ahead of time.
  view.SetActive(false);
  const int id = nextViewId_++;
  views_[id].object = view;
  return id;
}

// An unknown id, or a view whose object is gone, is ignored.
void AdOverlay::SetViewShown(int id, bool shown) {
  auto it = views_.find(id);
  if (it == views_.end() || !it->second.object) return;
  it->second.object->SetActive(shown);
}

// The entry is erased even when the object has already gone, and a second call with the same id
// does nothing.
void AdOverlay::DestroyView(int id) {
  auto it = views_.find(id);
  if (it == views_.end()) return;
  if (GameObject* o = it->second.object.Get()) engine::Destroy(*o);
  views_.erase(it);
}

// Asks for activity in the whole hierarchy, so a view under an inactive canvas counts as not shown
// even if its own flag is on.
bool AdOverlay::IsViewShown(int id) const {
  auto it = views_.find(id);
  return it != views_.end() && it->second.object && it->second.object->activeInHierarchy();
}

// Corner 0 is the bottom left and corner 2 the top right, so their difference is the size. A
// hidden view still has a rectangle; an empty result means the id or its object does not exist.
std::optional<glm::vec4> AdOverlay::ViewScreenRect(int id) const {
  auto it = views_.find(id);
  if (it == views_.end() || !it->second.object) return std::nullopt;
  const auto corners = it->second.object->GetComponent<RectTransform>()->GetWorldCorners();
  return glm::vec4(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}

// The scale of 1 is a starting value that FitFullScreen replaces as soon as a sheet exists. The
// canvas outlives the single ad and is reused for the next one.
GameObject& AdOverlay::FullScreenRoot() {
  if (!fullCanvas_)
    fullCanvas_ = widgets::Canvas(engine_.scenes().persistentScene(), "AdFullScreenCanvas", FullScreenSortingOrder,
                                  1.0f);
  return *fullCanvas_;
}

void AdOverlay::FitFullScreen() {
  if (!fullCanvas_ || !fullSheet_) return;
  // The whole 1080×1920 sheet inside the safe area, centred in it; the shade still covers the
  // screen edge to edge.
  const ScreenRect safe = SafeArea();
  // The smaller ratio makes both sides fit. A safe area of 1440 by 2960 pixels gives min(1.333,
  // 1.542) = 1.333.
  float scale = std::min(safe.width / 1080.0f, safe.height / 1920.0f);
  // Written as a negated comparison so that NaN falls back to 1 as well as zero and negative
  // values; the scale is a divisor below.
  if (!(scale > 0.0f)) scale = 1.0f;
  fullCanvas_->GetComponent<Canvas>()->scaleFactor = scale;
  auto* rt = fullSheet_->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->pivot = {0.5f, 0.5f};
  // Pixels are divided by the scale because positions are in canvas units. With that same area
  // starting at (0, 120), the centre is (720, 1600) in pixels and (540, 1200) on the canvas.
  rt->anchoredPosition = {(safe.x + safe.width * 0.5f) / scale, (safe.y + safe.height * 0.5f) / scale};
  rt->sizeDelta = {1080.0f, 1920.0f};
}

// Creates the objects and leaves current_ alone; the status text and the bar get their first real
// values from Tick. Everything hangs below fullRoot_, so destroying that one object removes the
// ad.
void AdOverlay::BuildFullScreen(const FullScreen& ad) {
  GameObject& canvas = FullScreenRoot();
  if (fullRoot_) engine::Destroy(*fullRoot_);
  // The shade catches every touch: nothing under a full-screen ad can be pressed.
  UiImage& shade = widgets::Panel(canvas, "AdFullScreen", Box::Fill(), Shade);
  GameObject& root = shade.gameObject();
  fullRoot_ = root;
  // The position is a placeholder. fullSheet_ must be set before FitFullScreen, which returns
  // early without it.
  GameObject& sheet = widgets::Node(root, "Sheet", Box::At({0.0f, 0.0f}, {0, 0}, {1080, 1920}));
  fullSheet_ = sheet;
  FitFullScreen();
  const Creative& c = ad.creative;

  UiImage& card = widgets::Panel(sheet, "Creative", Box::At({0.5f, 0.5f}, {0, -40}, {940, 1380}), c.accent);
  card.raycastTarget = false;
  GameObject& k = card.gameObject();
  UiImage& stage =
      widgets::Panel(k, "Video", Box::At({0.5f, 1.0f}, {0, -330}, {860, 560}), Darker(c.accent, 0.45f));
  stage.raycastTarget = false;
  widgets::Label(stage.gameObject(), "Title", c.headline, 96, Box::Fill(40), White).bold = true;
  UiImage& badge = widgets::Panel(k, "Badge", Box::At({0.0f, 1.0f}, {110, -40}, {150, 64}), BadgeColor);
  badge.raycastTarget = false;
  Text& word = widgets::Label(badge.gameObject(), "Text", Say("Ad", "広告"), 46, Box::Fill(), Ink);
  word.bold = true;
  word.wrap = false;
  widgets::Label(k, "Headline", c.headline, 84, Box::At({0.5f, 0.5f}, {0, -40}, {860, 120}), White).bold =
      true;
  widgets::Label(k, "Body", c.body, 50, Box::At({0.5f, 0.5f}, {0, -190}, {820, 180}), White);
  // The kind picks the wording here, while the rewarded flag decides how the ad behaves. An
  // unknown kind reads as a plain advertisement.
  std::string kind = ad.kind == "rewarded" ? Say("Rewarded video", "動画広告")
                     : ad.kind == "launch" ? Say("Welcome back", "おかえりなさい")
                                           : Say("Advertisement", "広告");
  widgets::Label(k, "Network", kind + " · " + Say("network ", "ネットワーク ") + c.network, 46,
                 Box::At({0.5f, 0.0f}, {0, 260}, {860, 70}), {1, 1, 1, 0.8f});
  UiImage& install = widgets::Panel(k, "Install", Box::At({0.5f, 0.0f}, {0, 130}, {560, 130}), White);
  install.raycastTarget = false;
  widgets::Label(install.gameObject(), "Text", Say("Play free", "無料でプレイ"), 58, Box::Fill(), Ink).bold =
      true;

  fullStatus_ = widgets::Label(sheet, "Status", "", 46, Box::At({0.5f, 1.0f}, {-120, -110}, {700, 80}), White,
                               TextAnchor::MiddleLeft);
  // Cleared first, so that an ad without a countdown does not keep a reference to the previous
  // ad's bar.
  fullProgress_ = Ref<UiImage>();
  if (ad.rewarded) {
    UiImage& track =
        widgets::Panel(k, "Track", Box::At({0.5f, 1.0f}, {0, -630}, {860, 16}), {1, 1, 1, 0.25f});
    track.raycastTarget = false;
    // Both anchors start at the left edge with no extra size, so the bar has no width. Tick widens
    // it by moving the right anchor.
    Box bar{{0.0f, 0.0f}, {0.0f, 1.0f}, {0, 0}, {0, 0}, {0.0f, 0.5f}};
    UiImage& fill = widgets::Panel(track.gameObject(), "Progress", bar, BadgeColor);
    fill.raycastTarget = false;
    fullProgress_ = fill;
  }
  // Skip and Close share this corner, and at most one of them is active at a time.
  const Box corner = Box::At({1.0f, 1.0f}, {-150, -110}, {220, 110});
  closeButton_ = widgets::PushButton(
                     sheet, "OnClickAdClose", Say("Close", "閉じる"), corner, {0.15f, 0.15f, 0.18f, 0.95f},
                     [this] { PressClose(); }, 48)
                     .gameObject();
  skipButton_ = widgets::PushButton(
                    sheet, "OnClickAdSkip", Say("Skip", "スキップ"), corner, {0.15f, 0.15f, 0.18f, 0.95f},
                    [this] { PressSkip(); }, 48)
                    .gameObject();
  // A rewarded ad starts with Skip, which Tick replaces by Close once the reward is earned. Other
  // ads start with neither and get Close after their delay.
  closeButton_->SetActive(false);
  skipButton_->SetActive(ad.rewarded);
}

// BuildFullScreen reads the ad before it is moved into current_. The clock starts at now_, the
// time of the last Tick. The Tick at the end fills in the texts at once, so with a zero length or
// delay the ad can end, and its callbacks run, before this returns.
bool AdOverlay::ShowFullScreen(FullScreen ad) {
  if (current_) return false;
  BuildFullScreen(ad);
  current_ = Current{std::move(ad), now_, false, false};
  Tick(now_);
  return true;
}

std::string AdOverlay::fullScreenDescription() const {
  if (!current_) return {};
  return current_->ad.creative.network + " " + current_->ad.kind;
}

void AdOverlay::SetInBackground(bool background, double realSeconds) {
  if (background) {
    // Repeated reports of going to the background keep the first time, so the whole absence is
    // measured.
    if (!backgroundSince_) backgroundSince_ = realSeconds;
    return;
  }
  if (!backgroundSince_) return;
  // The time away does not count: the ad is as far along as when the app left.
  if (current_ && !current_->ad.countsInBackground) current_->shownAt += realSeconds - *backgroundSince_;
  backgroundSince_.reset();
}

// The time is stored before the early returns, because ShowFullScreen needs it when no ad is up.
// Fitting runs on every call, so a changed screen size or safe area takes effect even while the
// countdown stands still.
void AdOverlay::Tick(double realSeconds) {
  now_ = realSeconds;
  if (consentForm_ && consentForm_->showing()) consentForm_->Fit();
  if (!current_) return;
  FitFullScreen();
  if (backgroundSince_ && !current_->ad.countsInBackground) return;
  Current& c = *current_;
  const double elapsed = now_ - c.shownAt;
  if (c.ad.rewarded) {
    const double length = std::max(c.ad.watchSeconds, 0.0);
    const double left = std::max(0.0, length - elapsed);
    if (fullProgress_) {
      auto* rt = fullProgress_->GetComponent<RectTransform>();
      // Share of the video played, capped at the full track: 7.5 of 30 seconds puts the right end
      // at 0.25. A video without length counts as finished and avoids dividing by zero.
      rt->anchorMax = {length > 0.0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.0f, 1.0f};
    }
    // The ended flag lets this block run once per ad, so the reward is reported a single time
    // however many ticks follow.
    if (!c.ended && left <= 0.0) {
      c.ended = true;
      if (!c.ad.completes) {
        // The video broke off: it leaves the screen unrewarded.
        Close(false);
        // c refers into current_, which Close has just emptied, so nothing below may run.
        return;
      }
      c.earned = true;
      if (c.ad.onRewardEarned) c.ad.onRewardEarned();
      if (skipButton_) skipButton_->SetActive(false);
      if (closeButton_) closeButton_->SetActive(true);
    }
    if (fullStatus_)
      fullStatus_->text = c.earned ? std::string(Say("Reward earned", "報酬を獲得しました"))
                                   : Say("Reward in ", "報酬まで ") +
                                         std::to_string(static_cast<int>(std::ceil(left - 1e-9))) +
                                         Say(" s", " 秒");
    return;
  }
  // The tolerance lets a tick that falls short of the delay by rounding alone still bring up the
  // button.
  if (!c.ended && elapsed + 1e-9 >= c.ad.closeDelaySeconds) {
    c.ended = true;
    if (closeButton_) closeButton_->SetActive(true);
  }
  if (fullStatus_) fullStatus_->text = c.ended ? "" : Say("Ad", "広告");
}

// Ignored until the ad has ended, so a script that calls it early cannot cut the ad short. Ads
// that are not rewarded never set earned and therefore report false.
void AdOverlay::PressClose() {
  if (!current_ || !current_->ended) return;
  Close(current_->earned);
}

// Works for a rewarded ad that is still running, and the player gets no reward.
void AdOverlay::PressSkip() {
  if (!current_ || !current_->ad.rewarded || current_->ended) return;
  Close(false);
}

// The callback is moved out before current_ is emptied, which would destroy it, and is called
// last. By then no ad counts as showing, so the callback may start the next one with
// ShowFullScreen.
void AdOverlay::Close(bool watched) {
  if (!current_) return;
  auto onClosed = std::move(current_->ad.onClosed);
  current_.reset();
  if (fullRoot_) engine::Destroy(*fullRoot_);
  fullRoot_ = nullptr;
  if (onClosed) onClosed(watched);
}

// Made on first use, so Tick has to check the pointer before fitting the form.
ConsentFormView& AdOverlay::consentForm() {
  if (!consentForm_) consentForm_ = std::make_unique<ConsentFormView>(engine_);
  return *consentForm_;
}

}  // namespace engine::sdk
