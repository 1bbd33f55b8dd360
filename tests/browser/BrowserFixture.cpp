#include "BrowserFixture.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "ui/Palette.h"

using namespace Pokitto;

std::string testDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::string dir = testing::TempDir() + "quernfold-browser-" + std::to_string(getpid()) + "-" + name;
  static std::string made;
  if (made != dir) {
    shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    made = dir;
  }
  return dir;
}

namespace {
// Removes the scratch folder of a test that passed; a failed test leaves it for a look.
class ScratchCleaner : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override {
    if (!info.result()->Passed()) return;
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (char& c : name)
      if (c == '/') c = '_';
    shell("rm -rf '" + testing::TempDir() + "quernfold-browser-" + std::to_string(getpid()) + "-" + name + "'");
  }
};
const bool cleanerInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return true;
}();
}  // namespace

// A name not used before in this process.
static std::string fresh(const std::string& base) {
  static int counter = 0;
  return base + "-" + std::to_string(++counter);
}

int shell(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

Bytes readHostFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

void writeHostFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

CardImage::CardImage(std::string dir) : dir_(std::move(dir)) {}

CardImage& CardImage::file(const std::string& cardPath, const Bytes& bytes, long mtime) {
  items_.push_back({Item::File, cardPath, bytes, "", mtime});
  return *this;
}
CardImage& CardImage::folder(const std::string& cardPath) {
  items_.push_back({Item::Folder, cardPath, {}, ""});
  return *this;
}
CardImage& CardImage::attrib(const std::string& cardPath, const std::string& flags) {
  items_.push_back({Item::Attrib, cardPath, {}, flags});
  return *this;
}

std::string CardImage::build() {
  shell("mkdir -p '" + dir_ + "'");
  std::string image = fresh(dir_ + "/card") + ".img";
  std::string stage = fresh(dir_ + "/stage");
  EXPECT_EQ(shell("rm -f '" + image + "' && mkfs.fat -C -F 16 -n QUERNCARD '" + image +
                  "' 16384 >/dev/null"), 0);
  const std::string mtools = "TZ=UTC MTOOLS_SKIP_CHECK=1 ";
  // Files that follow each other into the same folder go in one mcopy call, in order.
  size_t i = 0;
  while (i < items_.size()) {
    const Item& item = items_[i];
    if (item.kind == Item::Folder) {
      EXPECT_EQ(shell(mtools + "mmd -i '" + image + "' '::" + item.cardPath + "'"), 0) << item.cardPath;
      i++;
      continue;
    }
    if (item.kind == Item::Attrib) {
      EXPECT_EQ(shell(mtools + "mattrib -i '" + image + "' " + item.flags + " '::" + item.cardPath + "'"), 0);
      i++;
      continue;
    }
    std::string folder = item.cardPath.substr(0, item.cardPath.rfind('/'));
    shell("rm -rf '" + stage + "' && mkdir -p '" + stage + "'");
    std::string command = mtools + "mcopy -m -i '" + image + "'";
    size_t n = 0;
    for (; i < items_.size() && items_[i].kind == Item::File; i++) {
      const std::string& p = items_[i].cardPath;
      if (p.substr(0, p.rfind('/')) != folder) break;
      // One stage folder per file keeps names that differ only in case apart.
      std::string sub = stage + "/" + std::to_string(n++);
      mkdir(sub.c_str(), 0755);
      std::string host = sub + "/" + p.substr(p.rfind('/') + 1);
      writeHostFile(host, items_[i].bytes);
      if (items_[i].mtime) {
        struct timespec times[2] = {{items_[i].mtime, 0}, {items_[i].mtime, 0}};
        utimensat(AT_FDCWD, host.c_str(), times, 0);
      }
      command += " '" + host + "'";
    }
    command += " '::" + folder + "/'";
    EXPECT_EQ(shell(command), 0) << command;
  }
  return image;
}

void startDevice(const std::string& image) {
  Core::begin();
  std::string error;
  ASSERT_TRUE(HostCard::insertImage(image, &error)) << error;
  sdFs = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  sdFs->crc(false);
  sdFs->write_validation(false);
  ASSERT_NE(sdFs->card_type(), SDFileSystem::CARD_UNKNOWN);
  Display::persistence = true;
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(9);
  Display::setColor(3, 9);
}

Bytes readFb(const std::string& path) {
  Bytes fb = readHostFile(path);
  EXPECT_EQ(fb.size(), 220u * 176u) << path;
  fb.resize(220 * 176);
  return fb;
}

std::vector<uint16_t> readLcd(const std::string& path) {
  Bytes raw = readHostFile(path);
  EXPECT_EQ(raw.size(), 2u * 220u * 176u) << path;
  raw.resize(2 * 220 * 176);
  std::vector<uint16_t> lcd(220 * 176);
  for (size_t i = 0; i < lcd.size(); i++) lcd[i] = uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
  return lcd;
}

bool textAt(const Bytes& fb, int x, int y, uint8_t color, const std::string& text,
            const unsigned char* font, int extra) {
  if (!font) font = font5x7;
  // Print the text alone on a blank buffer with the kit's own text output, then put the
  // buffer back as it was, so that a run can go on after the check.
  Bytes saved(HostDevice::screenBuffer(), HostDevice::screenBuffer() + 220 * 176);
  const uint8_t blank = color == 13 ? 12 : 13;
  Display::fillScreen(blank);
  Display::setFont(font);
  Display::setColor(color, 9);
  Display::setInvisibleColor(9);
  Display::setCursor(int16_t(x), int16_t(y));
  Display::print(text.c_str());
  int endX = Display::getCursorX();
  Bytes reference(HostDevice::screenBuffer(), HostDevice::screenBuffer() + 220 * 176);
  int glyphH = font[1];
  bool same = true;
  for (int yy = y; yy < y + glyphH && yy < 176; yy++) {
    for (int xx = x; xx < endX + extra && xx < 220; xx++) {
      bool want = at(reference, xx, yy) == color;
      bool have = at(fb, xx, yy) == color;
      if (want != have) same = false;
    }
  }
  Display::setInvisibleColor(255);
  for (int i = 0; i < 220 * 176; i++) Display::drawPixel(int16_t(i % 220), int16_t(i / 220), saved[size_t(i)]);
  Display::setInvisibleColor(9);
  Display::setColor(3, 9);
  Display::setFont(font5x7);
  return same;
}

bool bitmapAt(const Bytes& fb, int x, int y, const unsigned char* bitmap) {
  int w = bitmap[0], h = bitmap[1];
  for (int r = 0; r < h; r++) {
    for (int c = 0; c < w; c++) {
      uint8_t pair = bitmap[2 + (r * w + c) / 2];
      uint8_t v = (c & 1) ? pair & 15 : pair >> 4;
      if (v == 9) continue;
      if (x + c >= 220 || y + r >= 176) continue;
      if (at(fb, x + c, y + r) != v) return false;
    }
  }
  return true;
}

bool filled(const Bytes& fb, int x, int y, int w, int h, uint8_t c) {
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x; xx < x + w; xx++)
      if (at(fb, xx, yy) != c) return false;
  return true;
}

Picture pattern(int width, int height, int seed) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* px = &p.rgb[(size_t(y) * width + x) * 3];
      px[0] = uint8_t(x * 7 + y * 3 + seed);
      px[1] = uint8_t((x * 5) ^ (y * 11) ^ seed);
      px[2] = uint8_t(x + y * 13 + 3 * seed);
    }
  }
  return p;
}

Bytes imageMagickBmp(const Picture& picture, const std::string& extraOptions) {
  std::string dir = fresh(testDir() + "/im");
  shell("mkdir -p '" + dir + "'");
  std::string header = "P6 " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " 255\n";
  Bytes ppm(header.begin(), header.end());
  ppm.insert(ppm.end(), picture.rgb.begin(), picture.rgb.end());
  writeHostFile(dir + "/in.ppm", ppm);
  std::string command = "/usr/bin/convert-im6.q16 '" + dir + "/in.ppm' " +
                        (extraOptions.empty() ? std::string("-type TrueColor BMP3:") : extraOptions) +
                        "'" + dir + "/out.bmp'";
  EXPECT_EQ(shell(command), 0) << command;
  return readHostFile(dir + "/out.bmp");
}

static void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
static void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes topDownBmp(const Picture& p) {
  uint32_t row = (uint32_t(p.width) * 3 + 3) & ~3u;
  Bytes b;
  put16(b, 0x4D42);
  put32(b, 54 + row * uint32_t(p.height));
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, uint32_t(p.width));
  put32(b, uint32_t(-p.height));
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, row * uint32_t(p.height));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = 0; y < p.height; y++) {
    for (int x = 0; x < p.width; x++) {
      const uint8_t* px = p.pixel(x, y);
      b.push_back(px[2]);
      b.push_back(px[1]);
      b.push_back(px[0]);
    }
    for (uint32_t pad = uint32_t(p.width) * 3; pad < row; pad++) b.push_back(0);
  }
  return b;
}

uint16_t rgb565(const uint8_t* rgb) {
  return uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
}

bool sameRegion(const Bytes& a, const Bytes& b, int x, int y, int w, int h) {
  for (int yy = y; yy < y + h; yy++)
    for (int xx = x; xx < x + w; xx++)
      if (at(a, xx, yy) != at(b, xx, yy)) return false;
  return true;
}

Bytes referenceScreen(uint8_t background, const std::function<void()>& draw) {
  SimHarness reference;
  Display::persistence = true;
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(9);
  Display::setColor(3, 9);
  Display::fillScreen(background);
  reference.script("wait 1\n");
  reference.run(draw);
  return screen(reference);
}

Bytes screen(const SimHarness& sim) { return Bytes(sim.screenBuffer(), sim.screenBuffer() + 220 * 176); }
