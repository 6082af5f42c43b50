#pragma once

#include <array>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

namespace engine::sdk {

// The player's answer on the consent form: consent per IAB TCF v2 purpose (1 to 10), consent for
// the one vendor the game's ads come through, and whether legitimate interest stands (it falls
// only with "Do not consent").
struct ConsentChoice {
  std::array<bool, 10> purposes{};
  bool vendor = false;
  bool legitimateInterest = false;

  static ConsentChoice AcceptAll();
  static ConsentChoice RejectAll();
};

// The consent form the consent SDK shows: a first page with "Consent", "Do not consent" and
// "Manage options", and a page of switches for the ten purposes and the vendor.
//
// Button objects: "OnClickConsentAcceptAll", "OnClickConsentRejectAll", "OnClickConsentManage";
// on the second page "OnClickConsentPurpose1" … "OnClickConsentPurpose10",
// "OnClickConsentVendor755", "OnClickConsentSave" and "OnClickConsentBack".
class ConsentFormView {
 public:
  static constexpr int VendorId = 755;
  static const char* PurposeName(int purpose);

  explicit ConsentFormView(Engine& engine);
  ~ConsentFormView();
  ConsentFormView(const ConsentFormView&) = delete;
  ConsentFormView& operator=(const ConsentFormView&) = delete;

  // False while the form is already up.
  bool Show(std::function<void(const ConsentChoice&)> onAnswer);
  bool showing() const;
  // Which page is up: 0 none, 1 the first, 2 the switches.
  int page() const;

 private:
  void Build();
  void ShowPage(int page);
  void Toggle(int index);  // 0..9 purposes, 10 the vendor
  void Refresh();
  void Answer(const ConsentChoice& choice);

  Engine& engine_;
  Ref<GameObject> canvas_, first_, second_;
  std::array<Ref<Text>, 11> switchTexts_;
  ConsentChoice draft_;
  std::function<void(const ConsentChoice&)> onAnswer_;
};

}  // namespace engine::sdk
