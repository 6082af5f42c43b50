#pragma once

#include <string>

#include "engine/core/Component.h"

// The promotion sign board of the court: shows the promotion image of the configuration from
// the cache or after one download, and hides its stand when there is none or the image will
// not come. The course game passes taps on the board to OnClick.
class SignBoardMyAd : public engine::Component {
 public:
  static constexpr const char* MyAdSignBoardImageCacheFolder = "MyAdSignBoard";

  std::string jumpURL;

  void Start() override;

  // The image cache folder, made when missing.
  static std::string GetMyAdSignBoardImageSavePath();
  // Puts the image in the file on the board; false (board hidden) when it does not decode.
  bool SetSignBoardTexture(const std::string& filePath);
  void OnClick();

  // For the state dump and tests: the image file shown, "" while none is.
  const std::string& file() const { return file_; }
  bool shown() const;

 private:
  void HideBoard();

  std::string file_;
};
