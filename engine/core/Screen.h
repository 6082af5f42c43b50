#pragma once

namespace engine {

// Size of the screen (the window's drawable, or --screen when headless) in pixels. The host sets
// it before the first frame and whenever the window changes size.
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static float dpi() { return dpi_; }
  // Counts the changes of size, so what was fitted to one screen can tell it must fit again.
  static unsigned generation() { return generation_; }
  static void Set(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    ++generation_;
  }
  static void SetDpi(float dpi) { dpi_ = dpi; }
  // The density of a phone whose short side is 360 dp: what the window and the headless screen
  // pass for, so that the ad views sized in dp take the share of the screen they take on a phone.
  static float PhoneDpi(int width, int height) {
    const int shortSide = width < height ? width : height;
    return shortSide > 0 ? 160.0f * static_cast<float>(shortSide) / 360.0f : 160.0f;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline float dpi_ = 160.0f;
  static inline unsigned generation_ = 0;
};

}  // namespace engine
