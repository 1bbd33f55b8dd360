// The browser run as the application runs it (init() once, then update() and draw() every
// frame) on a device started on a card image, from key scripts given one after the other.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BrowserFixture.h"
#include "browser/SDBrowse.h"
#include "platform/Pokitto.h"

class BrowserRun : public ::testing::Test {
 protected:
  ~BrowserRun() override { delete browser; }
  // A fresh device (with these state files) and browser on the card image.
  void start(const std::string& cardImage, const DeviceConfig& config = {}) {
    image = cardImage;
    harness.reset();
    harness = std::make_unique<SimHarness>(config);
    startDevice(image);
    delete browser;
    browser = new SDBrowse();
    started = false;
  }
  // Runs the next script; true when the browser asked to be left, false when the script ended.
  bool run(const std::string& script) {
    std::string error;
    EXPECT_TRUE(harness->script(script, &error)) << error;
    bool left = false;
    const bool first = !started;
    started = true;
    peakHeap = harness
                   ->run([&] {
                     if (first) browser->init();
                     support::screenFrames(*browser);
                     left = true;
                   })
                   .peakHeap;
    return left;
  }
  // A script line that captures the screen buffer under a name, and the capture.
  std::string fb(const std::string& name) { return "fb " + testDir() + "/" + name + ".fb\n"; }
  Shot fbOf(const std::string& name) { return readFb(testDir() + "/" + name + ".fb"); }

  std::string image;
  std::unique_ptr<SimHarness> harness;
  SDBrowse* browser = nullptr;
  bool started = false;
  uint64_t peakHeap = 0;  // of the last run
};
