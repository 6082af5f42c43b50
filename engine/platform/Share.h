#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Folders.h"

namespace engine {

struct ShareOutcome {
  bool saved = false;
  std::string savedPath;  // where the copy of the file went
  bool textOnClipboard = false;
  std::string message;  // one line for the player: where the file went
};

// The desktop's stand-in for the phone's share sheet: the picture is copied into a "Brondel"
// folder under the user's pictures folder (or the data folder when there is none) without
// replacing an earlier one, and the text goes to the clipboard when a window system is up.
class Share {
 public:
  explicit Share(Folders folders) : folders_(std::move(folders)) {}

  ShareOutcome ShareFile(const std::string& filePath, std::string_view text) const;

  // Where shared pictures go: XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures when it
  // exists, else nullopt.
  static std::optional<std::string> PicturesFolder();
  // XDG_PICTURES_DIR from the text of a user-dirs.dirs file; "$HOME" expanded. nullopt when
  // absent or pointing at the home folder itself (which means "disabled").
  static std::optional<std::string> ParseUserDirs(std::string_view content, std::string_view home);
  // The folder the picture is copied into, given the pictures folder (if any).
  std::string TargetFolder(const std::optional<std::string>& pictures) const;

 private:
  Folders folders_;
};

}  // namespace engine
