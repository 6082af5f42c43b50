#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class Text;
class UiImage;
}  // namespace engine

namespace engine::sdk {

class ConsentFormView;

// A house advertisement: what the stand-in networks show when they fill.
struct Creative {
  std::string network;  // "A", "B", "C"
  std::string headline;
  std::string body;
  glm::vec4 accent{0.2f, 0.5f, 0.9f, 1.0f};

  // One of a few house creatives of a network, chosen by a running number.
  static Creative House(const std::string& network, int number);
};

// What the SDK stand-ins draw over the game: banner and rectangle views placed in dp, one
// full-screen ad at a time (interstitial, rewarded video, launch ad) and the consent form. It all
// lives on canvases of the persistent scene above every canvas of the game, so it is laid out,
// drawn and hit-tested by the engine's UI like anything else and catches the taps it covers.
//
// Button objects, for scripts and the state dump: "OnClickAdClose", "OnClickAdSkip" on a
// full-screen ad; the consent form's are listed in ConsentFormView.
class AdOverlay {
 public:
  static constexpr int ViewSortingOrder = 1000;
  static constexpr int FullScreenSortingOrder = 1010;
  static constexpr int ConsentSortingOrder = 1020;

  explicit AdOverlay(Engine& engine);
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // ==== Banner and rectangle views ====
  // In dp from the top-left corner of the screen; `bottom` centres a full-width strip of the
  // given height on the bottom edge instead.
  struct ViewPlacement {
    bool bottom = true;
    float x = 0, y = 0, width = 0, height = 0;
  };
  // Made hidden; ids are never reused.
  int CreateView(const std::string& objectName, const ViewPlacement& placement, const Creative& creative);
  void SetViewShown(int id, bool shown);
  void DestroyView(int id);
  bool IsViewShown(int id) const;
  // The view's rectangle in screen pixels (x, y, width, height; bottom-left origin), when it exists.
  std::optional<glm::vec4> ViewScreenRect(int id) const;
  // Pixels per dp: the screen's dots per inch over 160.
  static float PixelsPerDp();

  // ==== Full-screen ads ====
  struct FullScreen {
    std::string kind;  // "interstitial", "rewarded", "launch" (the dump shows it)
    Creative creative;
    bool rewarded = false;
    double watchSeconds = 0.0;       // rewarded: the video's length
    double closeDelaySeconds = 0.0;  // others: when the close button appears
    bool completes = true;           // rewarded: false breaks the video off at its end, unrewarded
    bool countsInBackground = false; // the video runs on while the app is in the background
    std::function<void()> onRewardEarned;
    // Once, when the ad leaves the screen; true when a rewarded video was watched to its end.
    std::function<void(bool watched)> onClosed;
  };
  // False (and nothing shown) while another full-screen ad is up.
  bool ShowFullScreen(FullScreen ad);
  bool fullScreenShowing() const { return current_.has_value(); }
  // "A interstitial" style description of what is up, or empty.
  std::string fullScreenDescription() const;
  void PressClose();
  void PressSkip();

  ConsentFormView& consentForm();

  // Real-time progress of the full-screen ad; the SDK runtime calls it at every frame boundary.
  void Tick(double realSeconds);
  // The app went to the background (true) or came back: a video's countdown stands still
  // while the player is away.
  void SetInBackground(bool background, double realSeconds);

 private:
  struct View {
    Ref<GameObject> object;
  };
  struct Current {
    FullScreen ad;
    double shownAt = -1.0;
    bool ended = false;  // the video ran out (rewarded) or the close button is up
    bool earned = false;
  };
  GameObject& ViewCanvas();
  GameObject& FullScreenRoot();
  void FitFullScreen();
  void BuildFullScreen(const FullScreen& ad);
  void Close(bool watched);

  Engine& engine_;
  Ref<GameObject> viewCanvas_;
  float viewCanvasScale_ = 0.0f;
  Ref<GameObject> fullCanvas_;
  Ref<GameObject> fullRoot_;
  Ref<GameObject> fullSheet_;  // the ad's 1080×1920 sheet, fitted into the safe area
  Ref<Text> fullStatus_;
  Ref<UiImage> fullProgress_;
  Ref<GameObject> closeButton_, skipButton_;
  std::map<int, View> views_;
  int nextViewId_ = 1;
  std::optional<Current> current_;
  double now_ = 0.0;
  std::optional<double> backgroundSince_;
  std::unique_ptr<ConsentFormView> consentForm_;
};

}  // namespace engine::sdk
