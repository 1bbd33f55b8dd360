// The sample card's pictures, drawn in code so that every pixel is known.
#pragma once
#include "Canvas.h"

namespace samplecard {

class SamplePictures {
 public:
  // A red band with TOP at the top, a blue one with BOTTOM at the bottom, a green stripe at
  // the left edge and a grey ramp between: shows at once whether rows come out in order.
  static Canvas orientation(int width, int height);
  // Hills under a sky with a sun; a yellow frame marks the 220 x 176 pixels at the top left
  // that fit the screen, and the size is written in the corner beyond it.
  static Canvas landscape(int width, int height);
  // Colour bars, a grey ramp and a border: a full-screen test card.
  static Canvas testCard(int width, int height);
  // Vertical rainbow stripes, one colour per three pixels.
  static Canvas stripes(int width, int height);
  // A flower against a blue background.
  static Canvas flower(int width, int height);
};

}  // namespace samplecard
