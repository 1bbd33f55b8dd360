// The device kit's screen buffer on the host: draws one scene (DrawingScenes) with the
// device's Display and writes the buffer it pushes, one palette index per byte, row by row.
//
// usage: device_display_probe SCENE > buffer
#include <cstdio>
#include <cstdlib>

#include "DrawingScenes.h"
#include "platform/Display.h"
#include "platform/device/DeviceKit.h"

namespace {
unsigned char g_out[220 * 176];
}

// What the device kit hands to the LCD driver on a push: the packed buffer.
void DeviceKit::lcdPush(const uint8_t* buffer, const uint16_t*, int, int, int, int) {
  for (int i = 0; i < 220 * 176; ++i) g_out[i] = (i & 1) ? (buffer[i / 2] & 0x0F) : (buffer[i / 2] >> 4);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int scene = std::atoi(argv[1]);
  if (scene < 0 || scene >= scenes::kCount) return 2;
  scenes::draw(scene);
  Pokitto::Display::update(false, 0, 0, 220, 176);
  return std::fwrite(g_out, 1, sizeof g_out, stdout) == sizeof g_out ? 0 : 1;
}
