/*
 * Moves and resizes interface elements to suit notches, home bars and tall screens. The header and
 * footer-position fits destroy themselves after their work and leave a SafeAreaRefit record with
 * the original y and the fits to bring back. When the screen's generation changes, the record
 * restores that y and attaches them again. The footer and height-fill fits don't remove themselves
 * and work from the height saved in Start.
 */
#include "My/Script/CanvasCameraLayout/SafeAreaUI.h"

#include "My/Script/CanvasCameraLayout/ScreenFit.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr double RemoveAfterSeconds = 0.1;

engine::Task RemoveLater(engine::Component& fit) {
  co_await engine::WaitForSeconds(RemoveAfterSeconds);
  engine::Destroy(fit);
}

template <class Fit>
void Reattach(engine::GameObject& element) {
  // A fit already queued for destruction doesn't count, since it would vanish and leave the new
  // screen size without one. A live fit is kept and no second is added.
  if (Fit* still = element.GetComponent<Fit>(); still && !still->IsDestroyQueued()) return;
  element.AddComponent<Fit>();
}
}  // namespace

SafeAreaRefit& SafeAreaRefit::On(engine::GameObject& element) {
  if (auto* refit = element.GetComponent<SafeAreaRefit>()) return *refit;
  auto& refit = element.AddComponent<SafeAreaRefit>();
  // This y must be read before a fit moves the element, which is why both Start methods call On
  // ahead of FitNow.
  if (auto* rect = element.GetComponent<engine::RectTransform>()) refit.baseY = rect->anchoredPosition.y;
  // Takes the current generation, so the first Update doesn't mistake it for a change.
  refit.seen_ = engine::Screen::generation();
  return refit;
}

void SafeAreaRefit::Update() {
  if (seen_ == engine::Screen::generation()) return;
  seen_ = engine::Screen::generation();
  if (auto* rect = GetComponent<engine::RectTransform>()) rect->anchoredPosition.y = baseY;
  if (header) Reattach<SafeAreaUIHeader>(gameObject());
  if (footerPos) Reattach<SafeAreaUIFooterPos>(gameObject());
}

void SafeAreaUIHeader::Start() {
  SafeAreaRefit::On(gameObject()).header = true;
  FitNow();
}

void SafeAreaUIHeader::Fit() {
  auto* rect = GetComponent<engine::RectTransform>();
  const engine::ScreenRect safe = SafeArea();
  const int h = ScreenHeight();
  if (rect && screen_fit::SafeAreaIsShort(safe, h)) {
    const engine::CanvasScaler* scaler = FindCanvasScaler();
    if (!scaler) return;  // nothing to measure canvas units by: stay, and do nothing
    // HeaderY's result replaces y outright, while the footer position adds its lift to baseY.
    rect->anchoredPosition.y = screen_fit::HeaderY(safe, h, scaler->referenceResolution.y);
  } else if (rect) {
    rect->anchoredPosition.y = SafeAreaRefit::On(gameObject()).baseY;
  }
  // Removal follows whether or not an inset was found; a missing scaler returns earlier and keeps
  // the fit attached.
  StartCoroutine(RemoveLater(*this));
}

void SafeAreaUIFooterPos::Start() {
  SafeAreaRefit::On(gameObject()).footerPos = true;
  FitNow();
}

void SafeAreaUIFooterPos::Fit() {
  auto* rect = GetComponent<engine::RectTransform>();
  const engine::ScreenRect safe = SafeArea();
  const int h = ScreenHeight();
  const float baseY = SafeAreaRefit::On(gameObject()).baseY;
  if (rect && screen_fit::SafeAreaIsShort(safe, h)) {
    const engine::CanvasScaler* scaler = FindCanvasScaler();
    if (!scaler) return;
    // Added to the saved y rather than the current one, so repeated fits don't stack the lift.
    rect->anchoredPosition.y = baseY + screen_fit::FooterPosLift(safe, h, scaler->referenceResolution.y);
  } else if (rect) {
    rect->anchoredPosition.y = baseY;
  }
  StartCoroutine(RemoveLater(*this));
}

void SafeAreaUIFooter::Start() {
  // Saved before the first fit, so the scene's height can return when the screen is no longer
  // tall.
  if (auto* rect = GetComponent<engine::RectTransform>()) baseHeight_ = rect->sizeDelta.y;
  FitNow();
}

void SafeAreaUIFooter::Fit() {
  auto* rect = GetComponent<engine::RectTransform>();
  const engine::CanvasScaler* scaler = FindCanvasScaler();
  if (!rect || !scaler) return;
  const auto extra = screen_fit::ExtraHeightOf(ScreenWidth(), ScreenHeight(), scaler->referenceResolution);
  // On a tall screen the footer's height is replaced, not added to.
  rect->sizeDelta.y = extra ? screen_fit::FooterHeight(*extra) : baseHeight_;
}

void SafeAreaUIHeightFill::Start() {
  if (auto* rect = GetComponent<engine::RectTransform>()) baseHeight_ = rect->sizeDelta.y;
  FitNow();
}

void SafeAreaUIHeightFill::Fit() {
  auto* rect = GetComponent<engine::RectTransform>();
  const engine::CanvasScaler* scaler = FindCanvasScaler();
  if (!rect || !scaler) return;
  const auto extra = screen_fit::ExtraHeightOf(ScreenWidth(), ScreenHeight(), scaler->referenceResolution);
  // Here the gain is added to the saved height, and without extra height the element returns to
  // it.
  rect->sizeDelta.y = baseHeight_ + (extra ? screen_fit::HeightFillGain(*extra) : 0.0f);
}
