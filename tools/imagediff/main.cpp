// imagediff A.png B.png: how far two screenshots of the same moment are apart. Prints the
// largest difference of one channel (0-255), how many pixels differ at all and how many by more
// than 8, and exits 0 when the pictures are identical, 1 when they differ, 2 on bad input.
#include "ToolOptions.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/ImageCodec.h"

int main(int argc, char** argv) {
  if (const int answered = AnswerToolOptions(argc, argv, "imagediff", "A.png B.png"); answered >= 0) return answered;
  if (argc != 3) {
    std::fprintf(stderr, "usage: imagediff A.png B.png\n");
    return 2;
  }
  const auto a = engine::ImageCodec::DecodeFile(argv[1]);
  const auto b = engine::ImageCodec::DecodeFile(argv[2]);
  if (!a || !b) {
    std::fprintf(stderr, "imagediff: cannot read %s\n", !a ? argv[1] : argv[2]);
    return 2;
  }
  if (a->width != b->width || a->height != b->height) {
    std::fprintf(stderr, "imagediff: sizes differ (%dx%d, %dx%d)\n", a->width, a->height, b->width,
                 b->height);
    return 2;
  }
  int largest = 0;
  long differing = 0, far = 0;
  const int channels = std::min(std::min(a->channels, b->channels), 3);
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) {
      int most = 0;
      for (int c = 0; c < channels; ++c)
        most = std::max(most, std::abs(a->Pixel(x, y)[c] - b->Pixel(x, y)[c]));
      largest = std::max(largest, most);
      differing += most > 0;
      far += most > 8;
    }
  std::printf("largest difference %d, pixels differing %ld (%.3f%%), by more than 8: %ld\n", largest,
              differing, 100.0 * static_cast<double>(differing) / (static_cast<double>(a->width) * a->height),
              far);
  return largest == 0 ? 0 : 1;
}
