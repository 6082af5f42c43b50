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

// The player's answer on the consent form: consent per IAB TCF v2.2 purpose (1 to 11), whether
// the legitimate interest of each purpose that may rest on it stands (the player can object to
// each), and consent and legitimate interest for the one vendor the game's ads come through.
struct ConsentChoice {
  static constexpr int PurposeCount = 11;
  // The purposes our vendor may pursue on legitimate interest: basic ads, ad measurement,
  // audience research, product development.
  static constexpr std::array<int, 4> InterestPurposes{2, 7, 9, 10};
  static bool IsInterestPurpose(int purpose);

  std::array<bool, PurposeCount> purposes{};
  // Index purpose − 1; only the interest purposes can be true.
  std::array<bool, PurposeCount> interests{};
  bool vendor = false;
  bool vendorInterest = false;

  static ConsentChoice AcceptAll();
  // Nothing consented, every legitimate interest objected to.
  static ConsentChoice RejectAll();
  bool operator==(const ConsentChoice&) const = default;
};

// The consent form the consent SDK shows: a first page with "Consent", "Do not consent" and
// "Manage options", and a page of switches: consent for the eleven purposes and the vendor, and
// legitimate interest for the purposes that may rest on it and for the vendor. The switches
// start from the player's last answer, or all off before the first; none is ever pre-ticked.
//
// Button objects: "OnClickConsentAcceptAll", "OnClickConsentRejectAll", "OnClickConsentManage";
// on the second page "OnClickConsentPurpose1" … "OnClickConsentPurpose11",
// "OnClickConsentInterest2", "OnClickConsentInterest7", "OnClickConsentInterest9",
// "OnClickConsentInterest10", "OnClickConsentVendor755", "OnClickConsentVendorInterest755",
// "OnClickConsentSave" and "OnClickConsentBack".
class ConsentFormView {
 public:
  static constexpr int VendorId = 755;
  static const char* PurposeName(int purpose);

  explicit ConsentFormView(Engine& engine);
  ~ConsentFormView();
  ConsentFormView(const ConsentFormView&) = delete;
  ConsentFormView& operator=(const ConsentFormView&) = delete;

  // False while the form is already up. The options page starts from `start`.
  bool Show(const ConsentChoice& start, std::function<void(const ConsentChoice&)> onAnswer);
  // The options page's switches as they stand now.
  const ConsentChoice& draft() const { return draft_; }
  bool showing() const;
  // Which page is up: 0 none, 1 the first, 2 the switches.
  int page() const;
  // Keeps the whole form on the screen as its size changes (the overlay calls it every frame).
  void Fit();

 private:
  static float FitScale();
  void Build();
  void ShowPage(int page);
  // A switch: consent (column 0) or legitimate interest (column 1) of row 0..10 (the purposes)
  // or 11 (the vendor).
  bool& Switch(int row, int column);
  void Toggle(int row, int column);
  void Refresh();
  void Answer(const ConsentChoice& choice);

  static constexpr int Rows = ConsentChoice::PurposeCount + 1;
  Engine& engine_;
  Ref<GameObject> canvas_, first_, second_;
  std::array<std::array<Ref<Text>, 2>, Rows> switchTexts_;
  ConsentChoice draft_;
  std::function<void(const ConsentChoice&)> onAnswer_;
};

}  // namespace engine::sdk
