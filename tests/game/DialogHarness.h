#pragma once

// The whole game against the real game server on a loopback port: a SQLite board, the title
// up with a user id from the server, and the dialogs the title opens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "My/Script/Controller/ControllerBase.h"
#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "StageHarness.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "server/AdminCommand.h"
#include "server/GameServer.h"
#include "tests/server/ServerHarness.h"

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    db = server::test::ScratchDatabase::Create(server::test::Backend::Sqlite, why);
    ASSERT_TRUE(db) << why;
    std::filesystem::create_directories(serverFiles + "/config");
    std::filesystem::create_directories(serverFiles + "/media");
    server::HttpOptions http;
    http.configDir = serverFiles + "/config";
    http.staticDir = serverFiles + "/media";
    board = std::make_unique<server::test::RunningServer>(db->storage(),
                                                          server::test::RunningServer::Generous(), http);
    host = "http://127.0.0.1:" + std::to_string(board->port());
    ServeFiles();
    game = std::make_unique<StageHarness>(host);
    // Pages open into a list here, never in a browser.
    game->platform().browser = engine::Browser([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return true;
    });
    ASSERT_TRUE(game->BootToTitle());
    ASSERT_TRUE(UntilAnswered([] { return !DataManager::Instance()->UserID.empty(); }));
  }
  void TearDown() override {
    game.reset();
    board.reset();
    db.reset();
  }

  // What the server serves before the game starts: by default the shipped configuration and
  // no media.
  virtual void ServeFiles() {
    for (const char* name : {"1301.txt", "1301A.txt"}) {
      std::ifstream in(std::filesystem::path(BRONDEL_SERVER_CONFIG) / name);
      std::stringstream text;
      text << in.rdbuf();
      WriteServed("config/" + std::string(name), text.str());
    }
  }
  void WriteServed(const std::string& path, const std::string& content) {
    std::ofstream(serverFiles + "/" + path, std::ios::binary) << content;
  }

  // Frames on the manual clock while the loopback server answers in real time.
  template <class F>
  bool UntilAnswered(F&& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      game->Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  // Opens a dialog scene over the title as its button does; true once it has shown.
  bool OpenDialog(const std::string& sceneName) {
    bool shown = false;
    auto* title = engine::FindObjectOfType<TitleController>();
    if (!title) return false;
    title->LoadDialogScene(
        sceneName, [&shown] { shown = true; }, nullptr, nullptr);
    const bool ok = game->Until([&] { return shown; }, 120);
    game->Frames(1);
    return ok;
  }
  bool DialogLoaded(const std::string& sceneName) {
    return game->engine().scenes().GetSceneByName(sceneName) != nullptr;
  }

  int UserId() const { return std::stoi(DataManager::Instance()->UserID); }
  // A gift for this player, made as an operator makes one.
  void AddGift(const std::string& code, int tickets) {
    std::ostringstream out, err;
    ASSERT_EQ(server::RunAdminCommand({"gift", "add", "--user", std::to_string(UserId()), "--code", code,
                                       "--tickets", std::to_string(tickets), "--db", db->target()},
                                      db->target(), out, err),
              0)
        << err.str();
  }

  // Types into the focused text entry and presses enter.
  void TypeAndEnter(const std::string& text) {
    game->engine().input().PushText(text);
    game->Frames(1);
    game->engine().input().PushEnter();
    game->Frames(1);
  }

  // The shared message dialog's text while it is up, "" otherwise. It fills in as it starts,
  // a frame after it was asked for.
  std::string MessageShown() {
    game->Frames(2);
    CommonMessageDialog* dialog = AppManager::Instance()->commonMsgDlg.Get();
    if (!dialog || !dialog->gameObject().activeInHierarchy() || !dialog->canvGpBG ||
        !dialog->canvGpBG->gameObject().activeInHierarchy())
      return "";
    return dialog->textMsg->text;
  }
  // Presses a button of the shared message dialog once its pop-in has ended, and waits until
  // it has gone.
  bool TapMessageButton(const std::string& name) {
    game->Frames(15);
    if (!game->Tap(name)) return false;
    CommonMessageDialog* dialog = AppManager::Instance()->commonMsgDlg.Get();
    return game->Until([dialog] { return !dialog->canvGpBG->gameObject().activeInHierarchy(); }, 60);
  }
  std::vector<std::string> EffectsSince(std::size_t from) const {
    std::vector<std::string> names;
    const auto& played = game->audio().PlayedEffects();
    for (std::size_t i = from; i < played.size(); ++i) names.push_back(played[i].name);
    return names;
  }

  test::TempDir served{"brondel-served"};
  std::string serverFiles = served.path(), host;
  std::vector<std::string> opened;
  std::unique_ptr<server::test::ScratchDatabase> db;
  std::unique_ptr<server::test::RunningServer> board;
  std::unique_ptr<StageHarness> game;
};
