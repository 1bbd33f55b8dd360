/*
 * Turns a stream of LCD pictures into an animated GIF by holding each picture back until a
 * different one arrives, because a GIF stores a picture's delay ahead of its pixels. frame()
 * compares and times, put() encodes the held picture, and close() writes the last one, which no
 * later change would push out. A write that fails in frame() is remembered in failed_ and reported
 * by close().
 */
#include "GifRecorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/host/HostDevice.h"

namespace {

constexpr int kW = HostDevice::kWidth;
constexpr int kH = HostDevice::kHeight;
// Viewers show a shorter delay than 2 centiseconds much slower: no picture is shorter.
constexpr int kShortestCs = 2;

// Repeats the top bits in the low ones so that full stays full: 31 gives 248 | 7 = 255, and 16
// gives 128 | 4 = 132. v must be below 32.
uint8_t widen5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(uint32_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

GifColorType rgbOf(uint16_t c) {
  return {widen5(c >> 11), widen6((c >> 5) & 0x3F), widen5(c & 0x1F)};
}

// The nearest of the 3-3-2 colours (red and green in 8 levels, blue in 4).
GifPixelType nearest332(uint16_t c) {
  const GifColorType rgb = rgbOf(c);
  // Adding 127 rounds to the nearest level: red 132 gives (924 + 127) / 255 = 4. White packs to
  // 255.
  const int r = (rgb.Red * 7 + 127) / 255, g = (rgb.Green * 7 + 127) / 255,
            b = (rgb.Blue * 3 + 127) / 255;
  return static_cast<GifPixelType>(r << 5 | g << 2 | b);
}

}  // namespace

GifRecorder::~GifRecorder() {
  // Ends the file of a recorder that was not closed; its held picture is not written.
  if (gif_) {
    int code = 0;
    EGifCloseFile(gif_, &code);
  }
}

bool GifRecorder::open(const std::string& path, int scale, std::string* error) {
  int code = 0;
  gif_ = EGifOpenFileName(path.c_str(), false, &code);
  if (!gif_) {
    *error = "cannot write the GIF '" + path + "': " + GifErrorString(code);
    return false;
  }
  path_ = path;
  scale_ = std::max(1, scale);
  // Must precede the screen descriptor, which writes the file's signature; the extensions need
  // GIF89a.
  EGifSetGifVersion(gif_, true);
  // Looping for ever: the application extension browsers know.
  static const char kLoop[] = "NETSCAPE2.0";
  static const GifByteType kForever[3] = {1, 0, 0};
  if (EGifPutScreenDesc(gif_, kW * scale_, kH * scale_, 8, 0, nullptr) != GIF_OK ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, kLoop) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    *error = "cannot write the GIF '" + path + "': " + GifErrorString(gif_->Error);
    EGifCloseFile(gif_, &code);
    // Keeps the destructor and close() from closing the freed handle again.
    gif_ = nullptr;
    return false;
  }
  return true;
}

void GifRecorder::frame(const uint16_t* lcd, uint64_t nowUs) {
  if (!gif_ || failed_) return;
  if (!pending_.empty() && std::memcmp(pending_.data(), lcd, pending_.size() * 2) == 0) return;
  if (!pending_.empty()) {
    const uint64_t shown = nowUs - pendingSinceUs_ + carryUs_;
    const int cs = static_cast<int>(std::min<uint64_t>(shown / 10000, 65535));
    // Carries the rest so that rounding does not add up: 25000 us gives 2 cs and carries 5000, and
    // the next 25000 us gives 3. A delay raised to the minimum carries nothing.
    carryUs_ = cs >= kShortestCs ? shown % 10000 : 0;
    if (!put(std::max(cs, kShortestCs))) failed_ = true;
  }
  pending_.assign(lcd, lcd + kW * kH);
  pendingSinceUs_ = nowUs;
}

bool GifRecorder::put(int delayCs) {
  // The picture's own colours, in the order they come.
  std::map<uint16_t, GifPixelType> index;
  // Stops growing at 257 entries, enough to know that the picture needs the 3-3-2 palette.
  for (uint16_t c : pending_)
    if (index.size() <= 256) index.emplace(c, 0);
  const bool exact = index.size() <= 256;
  std::vector<GifColorType> colours;
  if (exact) {
    for (auto& [c, i] : index) {
      i = static_cast<GifPixelType>(colours.size());
      colours.push_back(rgbOf(c));
    }
  } else {
    // Entry i unpacks the same bits that nearest332() packs, so its result serves directly as an
    // index.
    for (int i = 0; i < 256; ++i)
      colours.push_back({static_cast<GifByteType>((i >> 5) * 255 / 7),
                         static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                         static_cast<GifByteType>((i & 3) * 255 / 3)});
  }
  // giflib takes colour maps only in power-of-two sizes: 5 colours become 8, padded with black.
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  colours.resize(size, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delayCs, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  bool ok = map &&
            EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                GIF_OK &&
            EGifPutImageDesc(gif_, 0, 0, kW * scale_, kH * scale_, false, map) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(kW * scale_));
  for (int y = 0; ok && y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint16_t c = pending_[static_cast<size_t>(y * kW + x)];
      const GifPixelType p = exact ? index[c] : nearest332(c);
      std::fill_n(line.begin() + x * scale_, scale_, p);
    }
    for (int r = 0; ok && r < scale_; ++r)
      ok = EGifPutLine(gif_, line.data(), static_cast<int>(line.size())) == GIF_OK;
  }
  if (map) GifFreeMapObject(map);
  if (ok) ++pictures_;
  return ok;
}

bool GifRecorder::close(uint64_t nowUs, std::string* error) {
  if (!gif_) return true;
  bool ok = !failed_;
  if (ok && !pending_.empty()) {
    const int cs = static_cast<int>(std::min<uint64_t>((nowUs - pendingSinceUs_) / 10000, 65535));
    ok = put(std::max(cs, kShortestCs));
  }
  int code = 0;
  // Runs even after a failed write, since the handle must be released either way.
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  pending_.clear();
  if (!ok || closed != GIF_OK) {
    *error = "cannot write the GIF '" + path_ + "'" +
             (closed != GIF_OK ? std::string(": ") + GifErrorString(code) : "");
    return false;
  }
  return true;
}
