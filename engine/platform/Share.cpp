/*
 * Copies a picture into a folder the user can find, puts the accompanying text on the clipboard
 * and reports how both went. ShareFile() drives it: PicturesFolder() looks for a base folder
 * through ParseUserDirs(), TargetFolder() turns that or the data folder into the destination, and
 * FreeName() picks an unused name there. The copy and the clipboard succeed or fail independently
 * of each other.
 */
#include "engine/platform/Share.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

// An unset variable counts as empty, because a std::string must not be built from null.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string StripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "Brondel_SS.jpg", then "Brondel_SS-2.jpg", … so an earlier shared picture is never replaced.
std::string FreeName(const std::string& folder, const std::string& fileName) {
  std::string path = Files::Join(folder, fileName);
  if (!Files::Exists(path)) return path;
  auto dot = fileName.find_last_of('.');
  // A leading dot belongs to the name and does not start an extension: "a.b.jpg" becomes
  // "a.b-2.jpg", but ".jpg" becomes ".jpg-2".
  std::string stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  std::string ext = dot == std::string::npos || dot == 0 ? "" : fileName.substr(dot);
  for (int n = 2;; ++n) {
    path = Files::Join(folder, stem + "-" + std::to_string(n) + ext);
    if (!Files::Exists(path)) return path;
  }
}

}  // namespace

std::optional<std::string> Share::ParseUserDirs(std::string_view content, std::string_view home) {
  std::optional<std::string> found;
  while (!content.empty()) {
    auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // The line is cut from content before any of the checks below, so a skipped line cannot stall
    // the loop.
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view value = line.substr(kKey.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    // With home "/home/u", "$HOME/Pictures" becomes "/home/u/Pictures".
    if (value.substr(0, 5) == "$HOME") {
      path = std::string(home) + std::string(value.substr(5));
    } else if (!value.empty() && value.front() == '/') {
      path = std::string(value);
    } else {
      continue;  // the format allows only these two forms
    }
    found = StripSlashes(path);  // the last assignment wins, as in a shell
  }
  // Both sides lose their trailing slashes first, so "$HOME/" also counts as the home folder
  // itself.
  if (found && *found == StripSlashes(std::string(home))) return std::nullopt;
  return found;
}

std::optional<std::string> Share::PicturesFolder() {
  std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one, and ~/.config is used.
  if (config.empty() || config.front() != '/') config = Files::Join(home, ".config");
  std::string dirsFile = Files::Join(config, "user-dirs.dirs");
  if (!home.empty() && Files::Exists(dirsFile)) {
    if (auto text = Files::ReadText(dirsFile)) {
      // A file without a usable entry falls through to the ~/Pictures check. A folder named here
      // need not exist yet, since ShareFile() creates its target.
      if (auto dir = ParseUserDirs(*text, home)) return dir;
    }
  }
  if (!home.empty() && Files::IsDirectory(Files::Join(home, "Pictures"))) {
    return Files::Join(home, "Pictures");
  }
  return std::nullopt;
}

std::string Share::TargetFolder(const std::optional<std::string>& pictures) const {
  if (pictures) return Files::Join(*pictures, "Brondel");
  return Files::Join(folders_.persistentData(), "shared");
}

ShareOutcome Share::ShareFile(const std::string& filePath, std::string_view text) const {
  ShareOutcome outcome;
  std::string folder = TargetFolder(PicturesFolder());
  std::string name = Files::FileNameOf(filePath);
  // Checked before the folder is created, so a missing picture leaves no empty folder behind.
  if (name.empty() || !Files::Exists(filePath)) {
    outcome.message = "Nothing to share: " + filePath + " is missing";
    Log::Error("share: " + outcome.message);
    return outcome;
  }
  if (Files::CreateDirectories(folder)) {
    std::string target = FreeName(folder, name);
    if (Files::Copy(filePath, target)) {
      outcome.saved = true;
      outcome.savedPath = target;
    }
  }
  // SDL's clipboard needs the video subsystem, so a headless run skips it. The text is offered
  // even when the copy failed.
  if (!text.empty() && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    outcome.textOnClipboard = SDL_SetClipboardText(std::string(text).c_str()) == 0;
  }
  if (outcome.saved) {
    outcome.message = "Saved to " + outcome.savedPath;
    if (outcome.textOnClipboard) outcome.message += " (text copied to the clipboard)";
  } else {
    outcome.message = "Could not save the picture in " + folder;
  }
  Log::Info("share: " + outcome.message);
  return outcome;
}

}  // namespace engine
