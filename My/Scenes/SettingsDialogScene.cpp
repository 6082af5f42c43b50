// "DialogSettings": volumes, switches, wall look, name, gift code, help, consent, initialise.
#include <array>
#include <string>
#include <vector>

#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/SettingDialogController.h"
#include "My/Script/UIParts/CollapseWhileHidden.h"
#include "My/Script/UIParts/HelpPages.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::Layout;

namespace {
// Row captions and entry plates take their colours from the dialog theme, so a change of theme
// colour there reaches this scene too.
constexpr glm::vec4 Caption = ui::DialogCaption;
constexpr glm::vec4 NameBlue = ui::DialogRow;
// Offsets from the panel's middle, which has 490 units on either side. A 420-wide label at -250
// spans -460 to -40, and a 560-wide entry at 190 ends at 470, just inside the edge.
constexpr float LabelX = -250.0f, ControlX = 190.0f;

// A box `y` below the plate's top edge, centred `x` right of its middle.
Layout FromTop(float x, float y, glm::vec2 size) {
  // Callers give y as a positive distance downwards and the sign is turned here: FromTop(190, 250,
  // size) sits at {190, -250} from the top centre. Because the anchor is the top edge, rows keep
  // their place when the panel's foot moves.
  return Layout::At({0.5f, 1.0f}, {x, -y}, size);
}

// Both languages are passed in and ui::L picks one while the scene is built.
void RowLabel(engine::GameObject& plate, const std::string& name, const char* english, const char* japanese,
              float y) {
  engine::Text& t = ui::Label(plate, name, ui::L(english, japanese), 46, FromTop(LabelX, y, {420, 90}),
                              Caption, engine::TextAnchor::MiddleLeft);
  // With wrapping off, a long caption shrinks from 46 down to 28 on its one line instead of
  // breaking into the row below.
  t.bestFit = true;
  t.bestFitMinSize = 28;
  t.wrap = false;
}

// A note under a row, in full size on as many lines as it takes.
engine::Text& Note(engine::GameObject& parent, const std::string& name, const std::string& text,
                   const Layout& layout) {
  // There is no best fit here, unlike the row labels, so the layout passed in must be tall enough
  // for every line of the text in both languages.
  engine::Text& t = ui::Label(parent, name, text, 32, layout, ui::colors::Gold);
  t.lineSpacing = 1.1f;
  return t;
}

// A tap target that shows a text, with the text entry that takes over while editing.
struct EntryParts {
  // Plain pointers to components that live on the built objects. The struct owns none of them;
  // callers copy them into the dialog's fields.
  engine::Button* button;
  engine::Text* text;
  engine::InputField* field;
};
// Builds a button holding two texts in the same area: the one shown at rest and the one inside the
// input field. It does not switch between them; that is left to the holder of the returned parts.
// `handler` serves only as the button object's name, and the action itself is `onClick`.
EntryParts Entry(engine::GameObject& parent, const std::string& handler, const Layout& layout,
                 std::function<void()> onClick) {
  engine::Button& button = ui::Button(parent, handler, "", layout, std::move(onClick), NameBlue, 52);
  engine::GameObject& plate = button.gameObject();
  // Relies on ui::Button making its caption the first child. If something else came first, that
  // would be switched off and the empty caption would stay.
  plate.transform().GetChild(0).gameObject().SetActive(false);  // the plate's own caption is unused
  engine::Text& shown = ui::Label(plate, "Text", "", 52, Layout::Fill(16.0f));
  shown.bestFit = true;
  shown.bestFitMinSize = 26;
  shown.wrap = false;
  engine::GameObject& fieldObject = ui::Node(plate, "InputField", Layout::Fill(16.0f));
  auto& field = fieldObject.AddComponent<engine::InputField>();
  // The order of these children matters: the selection is made before the typed text and the caret
  // after it, so the highlight lies behind the letters and the caret in front of them.
  engine::UiImage& selection =
      ui::Image(fieldObject, "Selection", Layout::Fill(-6.0f), {0.25f, 0.45f, 0.85f, 0.9f});
  // The highlight and the caret are decoration, so taps must pass through them to the entry
  // beneath.
  selection.raycastTarget = false;
  selection.gameObject().SetActive(false);
  field.selectionHighlight = &selection;
  engine::Text& typed = ui::Label(fieldObject, "Text", "", 52, Layout::Fill(), ui::colors::Gold);
  typed.wrap = false;
  typed.bestFit = true;
  typed.bestFitMinSize = 26;
  field.textComponent = &typed;
  engine::UiImage& caret = ui::Image(fieldObject, "Caret", Layout::At({0.5f, 0.5f}, {0, 0}, {5, 58}), ui::colors::Gold);
  caret.raycastTarget = false;
  caret.gameObject().SetActive(false);
  field.caret = &caret;
  return {&button, &shown, &field};
}

// One page of the dialog's panel, with its heading where the frame puts headings.
engine::GameObject& Page(engine::GameObject& panel, const std::string& name, const std::string& heading) {
  // Pages fill the same panel and lie over one another. The heading is a child of its page, so
  // switching a page off takes its heading away as well.
  engine::GameObject& page = ui::Node(panel, name, Layout::Fill());
  engine::Text& text = ui::Label(page, "Heading", heading, 68, Layout::Row(1.0f, -100, 100, 130));
  text.bold = true;
  text.outline = true;
  text.outlineWidth = 4.0f;
  text.outlineColor = {0.0f, 0.0f, 0.0f, 0.5f};
  return page;
}

// Holds pointers to string literals in both languages; the choice between them is made when the
// help contents are built.
struct HelpPage {
  const char* titleEN;
  const char* titleJP;
  const char* bodyEN;
  const char* bodyJP;
};

// The array size is written by hand. One page more than the size does not compile, while one fewer
// leaves an entry of null pointers that would be passed on to ui::L. The scores, times and ball
// counts in these texts are plain words, so a change to the game's rules has to be repeated here
// in both languages.
const std::array<HelpPage, 5> HelpPageTexts{{
    {"Shooting", "シュートのしかた",
     "Press on the ball at the bottom of the screen, swipe up towards the hoop and let go.\n\n"
     "Where you let go decides how high the ball flies: release higher up the screen for a higher "
     "arc. How fast you swipe decides its power: a quick flick throws far, a slow one drops short.\n\n"
     "Swipe left or right to aim at a hoop that is not straight ahead.",
     "画面下のボールを押して、ゴールに向かって上にスワイプし、指をはなします。\n\n"
     "指をはなす位置でボールの高さが決まります。上ではなすほど高く飛びます。"
     "スワイプの速さでボールの強さが決まります。素早くはじくと遠くへ、ゆっくりだと手前に落ちます。\n\n"
     "左右にスワイプすると、正面にないゴールをねらえます。"},
    {"Points", "得点",
     "A ball that drops through the ring scores the stage's base points.\n\n"
     "SWISH: a ball that touches nothing but the net scores three times as much.\n\n"
     "COLOUR BALL: every fifth ball is a colour ball worth double.\n\n"
     "COMBO: goals by balls in a row build a combo, and every goal of a combo is worth more than "
     "the one before. A miss ends the combo.",
     "リングを通ったボールはステージの基本点を獲得します。\n\n"
     "スウィッシュ：ネット以外に触れずに入ると3倍の得点です。\n\n"
     "カラーボール：5球ごとのカラーボールは得点が2倍です。\n\n"
     "コンボ：続けてゴールするとコンボになり、ゴールするたびに得点が上がります。外すとコンボは終わります。"},
    {"Courses", "コース",
     "Each of the four courses has three timed stages: 30, 40 and 50 seconds. Score 1000 points in "
     "the 1st stage and 2000 in the 2nd to go on to the next.\n\n"
     "The stage type, A to F, decides how the hoop moves.\n\n"
     "Your course total earns a rank from F to SSS. A course best of 15000 unlocks the next course.",
     "4つのコースにはそれぞれ30秒、40秒、50秒の3つのステージがあります。"
     "1面で1000点、2面で2000点を取ると次のステージに進めます。\n\n"
     "ステージタイプAからFでゴールの動きが変わります。\n\n"
     "コースの合計点でFからSSSまでのランクが決まります。コースのベストが15000点になると次のコースが遊べます"
     "。"},
    {"HOOP-9", "HOOP-9",
     "Nine numbered hoops and a budget of 15 balls.\n\n"
     "Hit every hoop once to clear a round. Each cleared round gives nine more balls and higher "
     "points per goal. The game ends when the balls run out.",
     "番号のついた9つのゴールと15球のボールで遊びます。\n\n"
     "すべてのゴールに1回ずつ入れるとラウンドクリア。クリアするたびにボールが9球増え、"
     "ゴールの得点も上がります。ボールがなくなると終了です。"},
    {"Training and tickets", "トレーニングとチケット",
     "TRAINING: play one stage with the time, base score and stage type of your choice, or build a "
     "custom course of three stage types.\n\n"
     "TICKETS: one ticket replays the current stage of a course or the current HOOP-9 round, up to "
     "five times a game. Tickets come from the time gift, rank bonuses, rewarded videos and gift "
     "codes.",
     "トレーニング：時間・基本点・ステージタイプを選んで1ステージを遊んだり、"
     "3つのステージタイプでカスタムコースを作れます。\n\n"
     "チケット：1枚でコースの今のステージやHOOP-9の今のラウンドをやり直せます（1回のゲームで5回まで）。"
     "チケットはタイムギフト、ランクボーナス、リワード広告、ギフトコードでもらえます。"},
}};

// Makes one node per help text, all in the same place, and hands them to HelpPages, which turns
// the pages. The order of the array is the order of reading.
void BuildHelpContents(engine::GameObject& panel, SettingDialogController& dialog) {
  engine::GameObject& plate = Page(panel, "HelpContents", ui::L("HELP", "ヘルプ"));
  dialog.objHelpContents = plate;
  auto& pages = plate.AddComponent<HelpPages>();
  for (std::size_t i = 0; i < HelpPageTexts.size(); ++i) {
    const HelpPage& page = HelpPageTexts[i];
    engine::GameObject& p = ui::Node(plate, "Page" + std::to_string(i + 1), Layout::Fill(60.0f));
    engine::Text& heading = ui::Label(p, "Heading", ui::L(page.titleEN, page.titleJP), 60,
                                      FromTop(0, 170, {860, 90}), ui::colors::Gold);
    heading.bold = true;
    // With the anchors stretched over the parent, the size is a difference, not a length: in a
    // parent 1520 high the body is 1520 - 500 = 1020 high. The 500 keeps space for the heading
    // above and the buttons below.
    Layout body = Layout::Fill();
    body.anchorMin = {0.0f, 0.0f};
    body.anchorMax = {1.0f, 1.0f};
    body.position = {0.0f, -60.0f};
    body.size = {-20.0f, -500.0f};
    engine::Text& text = ui::Label(p, "Body", ui::L(page.bodyEN, page.bodyJP), 44, body, ui::colors::White,
                                   engine::TextAnchor::UpperLeft);
    text.lineSpacing = 1.15f;
    // The two languages differ in length, so the body may shrink from 44 to 30 to fit its box.
    text.bestFit = true;
    text.bestFitMinSize = 30;
    pages.objPages.emplace_back(p);
  }
  // Paging goes to HelpPages, but BACK goes to the dialog, which holds both the settings page and
  // the help page. These buttons are anchored to the foot of the page and made after the page
  // nodes, so they lie on top of them.
  pages.btnPrev = ui::Button(plate, "OnClickHelpPrev", "<", Layout::At({0.5f, 0.0f}, {-300, 300}, {180, 130}),
                             ui::Handler(pages, &HelpPages::OnClickPrev), ui::colors::Blue, 64);
  pages.btnNext = ui::Button(plate, "OnClickHelpNext", ">", Layout::At({0.5f, 0.0f}, {300, 300}, {180, 130}),
                             ui::Handler(pages, &HelpPages::OnClickNext), ui::colors::Blue, 64);
  pages.textPageNumber =
      ui::Label(plate, "PageNumber", "", 48, Layout::At({0.5f, 0.0f}, {0, 300}, {300, 100}), Caption);
  ui::Button(plate, "OnClickHelpClose", ui::L("BACK", "もどる"),
             Layout::At({0.5f, 0.0f}, {0, 130}, {460, 140}),
             ui::Handler(dialog, &SettingDialogController::OnClickHelpClose), ui::colors::Orange, 60);
}
}  // namespace

// The controller is added before any row, since each control is stored in one of its fields or
// calls one of its methods. The settings page comes next, then the panel's resizing, and the help
// page last, over the settings page.
void BuildSettingsDialogScene(engine::Scene& scene) {
  // The frame's own heading stays empty: each page, settings or help, carries its heading.
  ui::DialogFrame frame = ui::BuildDialogFrame(scene, "DialogSettingsCanvas", "", {980, 1640});
  auto& dialog = frame.canvas->AddComponent<SettingDialogController>();
  ui::AttachDialog(frame, dialog);
  // The lambda's reference to the dialog is used only while this function runs. Buttons keep what
  // ui::Handler returns, not the lambda.
  auto call = [&dialog](void (SettingDialogController::*handler)()) { return ui::Handler(dialog, handler); };

  engine::GameObject& plate = Page(*frame.panel, "SettingDialog", ui::L("SETTINGS", "設定"));
  dialog.objSettingDialog = plate;
  engine::Button& close = ui::DialogCloseButton(frame, call(&SettingDialogController::OnClickClose));
  // The close button is made on the frame, then moved under the settings page so that it
  // disappears with that page and help is left with its own BACK. Passing false keeps its local
  // placement, which fits because the page fills the panel.
  close.transform().SetParent(&plate.transform(), false);

  // Row heights are fixed by hand, mostly 130 apart, so a new row means moving everything below
  // it, including ButtonsY and CodeY.
  RowLabel(plate, "LabelSE", "Sound effects", "効果音", 250);
  dialog.settingSliderSE = ui::VolumeSlider(plate, "SettingSliderSE", FromTop(ControlX, 250, {520, 90}));
  RowLabel(plate, "LabelBGM", "Music", "音楽", 380);
  dialog.settingSliderBGM = ui::VolumeSlider(plate, "SettingSliderBGM", FromTop(ControlX, 380, {520, 90}));

  // The next row is 160 further down instead of 130, to leave room for the note at 585.
  RowLabel(plate, "LabelRewardedAds", "Rewarded videos", "リワード広告", 510);
  // A 200-wide switch centred at 350 ends at 450, the same right edge as the 520-wide sliders
  // centred at 190.
  dialog.settingRewardedAds =
      ui::Switch(plate, "SettingRewardedAds", FromTop(ControlX + 160, 510, {200, 80}));
  dialog.objNoteOfRewardButton = Note(plate, "NoteOfRewardButton",
                                      ui::L("Rewarded videos need your consent to advertising.",
                                            "リワード広告の表示には広告への同意が必要です。"),
                                      FromTop(0, 585, {860, 60}))
                                     .gameObject();

  RowLabel(plate, "LabelTutorial", "Tutorial", "チュートリアル", 670);
  dialog.switchTuto = ui::Switch(plate, "SwitchTuto", FromTop(ControlX + 160, 670, {200, 80}));

  RowLabel(plate, "LabelWall", "Wall", "壁", 800);
  std::vector<std::string> looks;
  // Segments follow the index of the wall looks, so both name tables need an entry for each index
  // below WallLookCount, in the same order.
  for (int i = 0; i < WallLookCount; ++i) looks.push_back(ui::L(WallLookNamesEN[i], WallLookNamesJP[i]));
  // Wider than the other controls: "コンクリート" fits its segment at full size.
  dialog.segWallMat =
      ui::Segments(plate, "OnSelectWallMaterial", FromTop(ControlX - 70, 800, {700, 100}), looks, true, 32);
  for (const auto& item : dialog.segWallMat->btnSegItems)
    if (auto* t = item->gameObject().GetComponentInChildren<engine::Text>(true)) t->wrap = false;

  RowLabel(plate, "LabelName", "Name", "名前", 940);
  // The shown text starts empty here, unlike the gift-code entry, which gets a prompt.
  const EntryParts name = Entry(plate, "OnClickYourNameForEdit", FromTop(ControlX, 940, {560, 110}),
                                call(&SettingDialogController::OnClickYourNameForEdit));
  dialog.btnPlayerName = name.button;
  dialog.textPlayerName = name.text;
  dialog.inputFieldYourName = name.field;
  dialog.objPlayerNameNote = Note(plate, "PlayerNameNote",
                                  ui::L("Up to 16 characters; press Enter to finish.\nA blank name clears it.",
                                        "16文字まで。エンターキーで決定します。\n空白だけにすると名前を消します。"),
                                  FromTop(0, 1050, {880, 100}))
                                 .gameObject();

  // The buttons follow the name; the gift-code row, shown only when a gift waits, comes last,
  // and while it is hidden the panel ends above its place.
  constexpr float ButtonsY = 1190, CodeY = 1340, CodeRoom = 260;
  // As wide as the panel, so LabelX and ControlX measured from its middle line up with the rows
  // above. The label and entry are its children, so hiding this one object hides the whole row.
  engine::GameObject& codeArea = ui::Node(plate, "CodeEntryArea", FromTop(0, CodeY, {980, 130}));
  dialog.objCodeEntryArea = codeArea;
  engine::Text& codeLabel = ui::Label(codeArea, "LabelCode", ui::L("Gift code", "ギフトコード"), 46,
                                      Layout::At({0.5f, 0.5f}, {LabelX, 0}, {420, 90}), ui::colors::Gold,
                                      engine::TextAnchor::MiddleLeft);
  codeLabel.bold = true;
  const EntryParts code =
      Entry(codeArea, "OnClickCodeEntryForEdit", Layout::At({0.5f, 0.5f}, {ControlX, 0}, {560, 110}),
            call(&SettingDialogController::OnClickCodeEntryForEdit));
  code.text->text = ui::L("Tap to enter", "タップして入力");
  dialog.btnCodeEntry = code.button;
  dialog.textCodeEntry = code.text;
  dialog.inputFieldCodeEntry = code.field;

  // Three buttons 290 wide, 310 apart, leave gaps of 20 and reach 455 either side of the middle.
  const glm::vec2 small{290, 130};
  ui::Button(plate, "OnClickHelp", ui::L("HELP", "ヘルプ"), FromTop(-310, ButtonsY, small),
             call(&SettingDialogController::OnClickHelp), ui::colors::Blue, 48);
  engine::Button& consent =
      ui::Button(plate, "OnClickAdsConsent", ui::L("AD CONSENT", "広告の同意"), FromTop(0, ButtonsY, small),
                 call(&SettingDialogController::OnClickAdsConsent), ui::colors::Blue, 40);
  dialog.objAdsConsent = consent.gameObject();
  // A fully transparent image with the same place and size as the consent button, made after it.
  // The dialog holds both objects, so move or resize them together.
  engine::UiImage& dummy = ui::Image(plate, "Dummy", FromTop(0, ButtonsY, small), {0.0f, 0.0f, 0.0f, 0.0f});
  dialog.objDummy = dummy.gameObject();
  ui::Button(plate, "OnClickDataInitialize", ui::L("RESET DATA", "データ初期化"), FromTop(310, ButtonsY, small),
             call(&SettingDialogController::OnClickDataInitialize), ui::colors::Red, 40);

  // The panel hangs from its top edge, so that giving up or taking back the row's room moves
  // only its foot, never a row or button a finger is reaching for. It hangs high enough that at
  // its full height (the help pages, the gift-code row) its foot stays clear of the banner's band
  // at the screen's foot: 50 units under the top of the 1920-unit column.
  auto* panelRect = frame.panel->GetComponent<engine::RectTransform>();
  // This and the pivot belong together: with the pivot at the top, 960 - 50 = 910 is the height of
  // the panel's top edge above the middle. At 1640 high its foot is then at -730, which is 230
  // above the column's foot at -960. With a centred pivot the same value would push the panel off
  // the top.
  panelRect->anchoredPosition.y = 1920.0f * 0.5f - 50.0f;
  panelRect->pivot.y = 1.0f;
  // Needs the settings page as well as the row, because the row is also out of sight while help is
  // open, and help uses the full height.
  auto& collapse = frame.panel->AddComponent<CollapseWhileHidden>();
  collapse.element = codeArea;
  collapse.page = plate;
  collapse.panel = panelRect;
  // Without the row the panel is 1640 - 260 = 1380 high. The buttons end at 1190 + 65 = 1255, so
  // 125 units remain beneath them; check this again if ButtonsY or the panel's height changes.
  collapse.room = CodeRoom;

  BuildHelpContents(*frame.panel, dialog);
}
