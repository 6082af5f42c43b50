/*
 * Shows a two-page consent form and hands the player's answer to a callback. Show builds the
 * objects on first use, copies the starting choice into draft_ and opens page 1, where the player
 * can accept all, reject all or move on to the switches. Page 2 edits draft_ through Switch and
 * Toggle, and Refresh copies it back to the labels and colours, so draft_ is the single source of
 * what the switches display. Each way of answering ends in Answer, which hides the canvas but
 * keeps it for the next time.
 */
#include "engine/sdk/ConsentFormView.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdk/AdOverlay.h"
#include "engine/sdk/OverlayWidgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine::sdk {
namespace {
using widgets::Box;

constexpr glm::vec4 Sheet{0.97f, 0.97f, 0.98f, 1.0f};
constexpr glm::vec4 Ink{0.10f, 0.11f, 0.14f, 1.0f};
constexpr glm::vec4 Muted{0.35f, 0.37f, 0.42f, 1.0f};
constexpr glm::vec4 Primary{0.10f, 0.42f, 0.85f, 1.0f};
constexpr glm::vec4 Secondary{0.86f, 0.88f, 0.92f, 1.0f};
// Plate colours of a switch; Refresh picks between them and On is also the colour each switch is
// built with.
constexpr glm::vec4 On{0.12f, 0.62f, 0.35f, 1.0f};
constexpr glm::vec4 Off{0.70f, 0.72f, 0.76f, 1.0f};

// The form speaks the device's language, as the phone's consent form does.
struct FormTexts {
  // Both language tables fill this struct by position. A new field has to go into both at the same
  // place, or later texts end up under the wrong heading.
  const char* title;
  const char* points;
  const char* details;
  const char* accept;
  const char* reject;
  const char* manage;
  const char* optionsTitle;
  const char* vendor;
  const char* save;
  const char* back;
  const char* on;
  const char* off;
  const char* consentColumn;
  const char* interestColumn;
  const char* interestHint;
  // Indexed from 0 while purposes are numbered from 1, so the name of purpose 3 is at index 2.
  const char* purposes[ConsentChoice::PurposeCount];
};

// Also the source of PurposeName, whatever language the device uses.
const FormTexts kEnglish = {
    "Brondel asks for your consent to use your personal data to:",
    "• Personalised advertising and content, advertising and content measurement, audience research "
    "and services development\n• Store and/or access information on a device",
    "Your personal data will be processed and information from your device (cookies, unique "
    "identifiers and other device data) may be stored by, accessed by and shared with one third-party "
    "vendor (vendor 755), or used specifically by this app.\n\nSome vendors may process your personal "
    "data on the basis of legitimate interest, which you can object to under \"Manage options\" or by "
    "choosing \"Do not consent\". "
    "You can change your choice at any time in the app's settings.",
    "Consent",
    "Do not consent",
    "Manage options",
    "Manage your data",
    "Vendor 755 (our ad partner)",
    "Confirm choices",
    "Back",
    "On",
    "Off",
    "Consent",
    "Legitimate interest",
    "Switch a legitimate interest off to object to it.",
    {"Store and/or access information on a device", "Use limited data to select advertising",
     "Create profiles for personalised advertising", "Use profiles to select personalised advertising",
     "Create profiles to personalise content", "Use profiles to select personalised content",
     "Measure advertising performance", "Measure content performance",
     "Understand audiences through statistics or combinations of data from different sources",
     "Develop and improve services", "Use limited data to select content"},
};

// The purposes must stay in the same order as in the English table, since the row index alone
// links a text to its switch.
const FormTexts kJapanese = {
    "Brondel は、お客様の個人データを次の目的で使用するための同意を求めています:",
    "・パーソナライズされた広告とコンテンツ、広告とコンテンツの測定、オーディエンス調査、サービスの開発\n"
    "・端末への情報の保存、端末の情報へのアクセス",
    "お客様の個人データは処理され、端末の情報（Cookie、固有識別子、その他の端末データ）は、第三者ベンダー 1 "
    "社"
    "（ベンダー 755）によって保存、アクセス、共有されるか、このアプリで使用されることがあります。\n\n"
    "一部のベンダーは正当な利益に基づいてお客様の個人データを処理することがあり、「オプションを管理」"
    "または「同意しない」からこれに異議を申し立てることができます。選択はアプリの設定からいつでも変更できます。",
    "同意する",
    "同意しない",
    "オプションを管理",
    "データの管理",
    "ベンダー 755（広告パートナー）",
    "選択を確定",
    "戻る",
    "オン",
    "オフ",
    "同意",
    "正当な利益",
    "正当な利益をオフにすると、それに異議を申し立てます。",
    {"端末への情報の保存、端末の情報へのアクセス", "限られたデータを使った広告の選択",
     "パーソナライズ広告のためのプロファイル作成", "プロファイルを使ったパーソナライズ広告の選択",
     "コンテンツをパーソナライズするためのプロファイル作成",
     "プロファイルを使ったパーソナライズコンテンツの選択", "広告のパフォーマンスの測定",
     "コンテンツのパフォーマンスの測定", "統計や複数のデータの組み合わせによるオーディエンスの把握",
     "サービスの開発と改善", "限られたデータを使ったコンテンツの選択"},
};

// Falls back to English when there are no platform services.
const FormTexts& Texts() {
  const PlatformServices* platform = PlatformServices::Current();
  return platform && platform->device.IsJapanese() ? kJapanese : kEnglish;
}
}  // namespace

// Takes the purpose number counted from 1, not the row index.
bool ConsentChoice::IsInterestPurpose(int purpose) {
  for (int p : InterestPurposes)
    if (p == purpose) return true;
  return false;
}

// Consent is switched on for every purpose, but legitimate interest just for those listed in
// InterestPurposes; the others keep their default. The list holds numbers from 1 and the array
// counts from 0, so a listed purpose p is stored at p - 1.
ConsentChoice ConsentChoice::AcceptAll() {
  ConsentChoice c;
  c.purposes.fill(true);
  for (int p : InterestPurposes) c.interests[static_cast<std::size_t>(p - 1)] = true;
  c.vendor = true;
  c.vendorInterest = true;
  return c;
}

// What a refusal contains rests entirely on the default member values of ConsentChoice; changing
// one of those changes this answer too.
ConsentChoice ConsentChoice::RejectAll() {
  return ConsentChoice{};
}

// Gives the English name on every device, and an empty string for a number outside 1 to
// PurposeCount.
const char* ConsentFormView::PurposeName(int purpose) {
  return purpose >= 1 && purpose <= ConsentChoice::PurposeCount ? kEnglish.purposes[purpose - 1] : "";
}

ConsentFormView::ConsentFormView(Engine& engine) : engine_(engine) {}

// The canvas sits in the persistent scene, not inside this object, so it has to be removed by
// hand. This is skipped when no engine is current any more.
ConsentFormView::~ConsentFormView() {
  if (Engine::TryCurrent() && canvas_) engine_.DestroyImmediate(*canvas_);
}

float ConsentFormView::FitScale() {
  // The whole 1080×1920 sheet on any screen: the smaller of the two scales.
  const float w = static_cast<float>(Screen::width()) / 1080.0f;
  const float h = static_cast<float>(Screen::height()) / 1920.0f;
  // A screen of 1080 by 1600 gives min(1, 0.833) = 0.833, so the height decides and space is left
  // at the sides. The fallback of 1 covers a screen that reports no size.
  const float scale = std::min(w, h);
  return scale > 0.0f ? scale : 1.0f;
}

// Does nothing before the form has been built. The overlay calls it on each tick while the form
// shows, so a resized or rotated screen is followed.
void ConsentFormView::Fit() {
  if (canvas_) canvas_->GetComponent<Canvas>()->scaleFactor = FitScale();
}

// The canvas stays alive between uses, so its active flag, not its existence, tells whether the
// form is up.
bool ConsentFormView::showing() const {
  return canvas_ && canvas_->activeSelf();
}

// 0 when hidden, 1 for the summary, 2 for the switches.
int ConsentFormView::page() const {
  if (!showing()) return 0;
  return second_ && second_->activeSelf() ? 2 : 1;
}

// While the form is up a second call returns false and leaves the first caller's callback and
// draft untouched. The draft has to be set before ShowPage, whose Refresh reads it.
bool ConsentFormView::Show(const ConsentChoice& start, std::function<void(const ConsentChoice&)> onAnswer) {
  if (showing()) return false;
  if (!canvas_) Build();
  onAnswer_ = std::move(onAnswer);
  // A switch that is on before the player touched it would be no consent: the page shows what
  // the player chose last, or nothing on.
  draft_ = start;
  Fit();
  canvas_->SetActive(true);
  ShowPage(1);
  return true;
}

// Creates both pages once; later calls of Show reuse them and change which page is active and what
// the switches say. The shade comes first so that it is drawn behind the sheets, and it covers the
// whole canvas.
void ConsentFormView::Build() {
  GameObject& canvas = widgets::Canvas(engine_.scenes().persistentScene(), "ConsentFormCanvas",
                                       AdOverlay::ConsentSortingOrder, FitScale());
  canvas_ = canvas;
  widgets::Panel(canvas, "Shade", Box::Fill(), {0.0f, 0.0f, 0.0f, 0.7f});

  // Page 1: the summary and the two answers.
  GameObject& first =
      widgets::Panel(canvas, "ConsentForm", Box::At({0.5f, 0.5f}, {0, 0}, {980, 1500}), Sheet).gameObject();
  first_ = first;
  const FormTexts& t = Texts();
  widgets::Label(first, "Title", t.title, 52, Box::At({0.5f, 1.0f}, {0, -140}, {860, 200}), Ink).bold = true;
  widgets::Label(first, "Points", t.points, 36, Box::At({0.5f, 1.0f}, {0, -420}, {860, 300}), Ink,
                 TextAnchor::UpperLeft);
  widgets::Label(first, "Details", t.details, 31, Box::At({0.5f, 1.0f}, {0, -820}, {860, 460}), Muted,
                 TextAnchor::UpperLeft);
  // The two direct answers pass a fixed choice and ignore draft_, whatever was switched on page 2
  // before.
  widgets::PushButton(
      first, "OnClickConsentAcceptAll", t.accept, Box::At({0.5f, 0.0f}, {0, 360}, {820, 120}), Primary,
      [this] { Answer(ConsentChoice::AcceptAll()); }, 48);
  auto& reject = widgets::PushButton(
      first, "OnClickConsentRejectAll", t.reject, Box::At({0.5f, 0.0f}, {0, 220}, {820, 120}), Secondary,
      [this] { Answer(ConsentChoice::RejectAll()); }, 48);
  // The label is the button's first child, and these calls pass no text colour, so it is
  // recoloured afterwards to stand out on the pale plate. The same lookup is used for the other
  // pale buttons and for the switches; it breaks if another child is ever placed before the label.
  reject.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>()->color = Ink;
  auto& manage = widgets::PushButton(
      first, "OnClickConsentManage", t.manage, Box::At({0.5f, 0.0f}, {0, 90}, {820, 100}), Sheet,
      [this] { ShowPage(2); }, 44);
  manage.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>()->color = Primary;

  // Page 2: a row per purpose and one for the vendor, with a consent switch and, where the
  // purpose may rest on it, a legitimate-interest switch.
  GameObject& second =
      widgets::Panel(canvas, "ConsentOptions", Box::At({0.5f, 0.5f}, {0, 0}, {980, 1760}), Sheet)
          .gameObject();
  second_ = second;
  widgets::Label(second, "Title", t.optionsTitle, 56, Box::At({0.5f, 1.0f}, {0, -80}, {860, 90}), Ink).bold =
      true;
  // Centres of the two switch columns, measured from the sheet's right edge. With switches 150
  // wide the columns cover -365 to -215 and -185 to -35, leaving 30 units between them.
  constexpr float ConsentX = -290.0f, InterestX = -110.0f;
  widgets::Label(second, "ColumnConsent", t.consentColumn, 28, Box::At({1.0f, 1.0f}, {ConsentX, -165}, {170, 60}),
                 Muted);
  widgets::Label(second, "ColumnInterest", t.interestColumn, 28,
                 Box::At({1.0f, 1.0f}, {InterestX, -165}, {180, 60}), Muted);
  // One row per purpose, then the vendor's at index PurposeCount. The same row index addresses
  // switchTexts_ and Switch, so all three must agree on this order.
  for (int row = 0; row < Rows; ++row) {
    const bool vendorRow = row == ConsentChoice::PurposeCount;
    const int purpose = row + 1;
    // Rows step downwards by 104 units from the first: row 0 is at -245 and row 3 at -557.
    const float y = -245.0f - row * 104.0f;
    const std::string label = vendorRow ? t.vendor : std::to_string(purpose) + ". " + t.purposes[row];
    widgets::Label(second, vendorRow ? "Vendor" : "Purpose" + std::to_string(purpose), label, 29,
                   Box::At({0.0f, 1.0f}, {315, y}, {550, 100}), Ink, TextAnchor::MiddleLeft);
    // The object name carries the purpose number, not the row index: row 0 becomes
    // OnClickConsentPurpose1. Scripts that find buttons by name depend on it.
    const std::string consentName = vendorRow ? "OnClickConsentVendor" + std::to_string(VendorId)
                                              : "OnClickConsentPurpose" + std::to_string(purpose);
    // Built without a label, because Refresh writes the word and the colour. The handler captures
    // row by value, as the loop variable is gone by the time of a click.
    auto& consent = widgets::PushButton(
        second, consentName, "", Box::At({1.0f, 1.0f}, {ConsentX, y}, {150, 76}), On,
        [this, row] { Toggle(row, 0); }, 34);
    switchTexts_[static_cast<std::size_t>(row)][0] = consent.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>();
    // Without a legitimate-interest switch the second entry of switchTexts_ stays empty, and
    // Refresh passes over it.
    if (!vendorRow && !ConsentChoice::IsInterestPurpose(purpose)) continue;
    const std::string interestName = vendorRow ? "OnClickConsentVendorInterest" + std::to_string(VendorId)
                                               : "OnClickConsentInterest" + std::to_string(purpose);
    auto& interest = widgets::PushButton(
        second, interestName, "", Box::At({1.0f, 1.0f}, {InterestX, y}, {150, 76}), On,
        [this, row] { Toggle(row, 1); }, 34);
    switchTexts_[static_cast<std::size_t>(row)][1] = interest.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>();
  }
  widgets::Label(second, "InterestHint", t.interestHint, 28, Box::At({0.5f, 1.0f}, {0, -1455}, {880, 60}),
                 Muted);
  // draft_ is read when the button is pressed, so the answer includes each switch changed up to
  // then.
  widgets::PushButton(
      second, "OnClickConsentSave", t.save, Box::At({0.5f, 0.0f}, {0, 200}, {820, 120}), Primary,
      [this] { Answer(draft_); }, 46);
  auto& back = widgets::PushButton(
      second, "OnClickConsentBack", t.back, Box::At({0.5f, 0.0f}, {0, 70}, {820, 100}), Sheet,
      [this] { ShowPage(1); }, 42);
  back.gameObject().transform().GetChild(0).gameObject().GetComponent<Text>()->color = Primary;
}

// Exactly one page is active for 1 or 2. Going back and forth keeps the draft, so switches already
// changed are still set on return.
void ConsentFormView::ShowPage(int page) {
  if (first_) first_->SetActive(page == 1);
  if (second_) second_->SetActive(page == 2);
  Refresh();
}

// Maps a place on page 2 to its flag in draft_: column 0 is consent, column 1 legitimate interest,
// and the row after the last purpose belongs to the vendor. It returns a reference so that Toggle
// can write through it; row must be below Rows, as the index is not checked.
bool& ConsentFormView::Switch(int row, int column) {
  if (row == ConsentChoice::PurposeCount) return column == 0 ? draft_.vendor : draft_.vendorInterest;
  auto& set = column == 0 ? draft_.purposes : draft_.interests;
  return set[static_cast<std::size_t>(row)];
}

void ConsentFormView::Toggle(int row, int column) {
  bool& on = Switch(row, column);
  on = !on;
  // The button itself does not know its state, so without this the screen would still show the old
  // one.
  Refresh();
}

void ConsentFormView::Refresh() {
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < 2; ++column) {
      // Empty for purposes that have no legitimate-interest switch.
      Text* t = switchTexts_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Get();
      if (!t) continue;
      const bool on = Switch(row, column);
      t->text = on ? Texts().on : Texts().off;
      // The coloured plate is the button object itself, the parent of the label, so the lookup
      // goes one level up.
      if (auto* plate = t->gameObject().transform().parent()->gameObject().GetComponent<UiImage>())
        plate->color = on ? On : Off;
    }
  }
}

// The form is hidden before the callback runs, so showing() is already false there, and a second
// press finds nothing to answer.
void ConsentFormView::Answer(const ConsentChoice& choice) {
  if (!showing()) return;
  canvas_->SetActive(false);
  auto onAnswer = std::move(onAnswer_);
  // A moved-from std::function has no guaranteed content, so it is emptied explicitly. Each
  // callback is thus called at most once per Show.
  onAnswer_ = nullptr;
  if (onAnswer) onAnswer(choice);
}

}  // namespace engine::sdk
