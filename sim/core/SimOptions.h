// The simulator's command line:
//   quernfold-sim [--card IMAGE | --no-card] [--card-dir DIR] [--eeprom FILE] [--flash FILE]
//                 [--bootrom FILE] [--time EPOCH] [--battery VOLTS] [--battery-reference-zero]
//                 [--script FILE|-] [--headless] [--audio-out FILE.wav] [--max-frames N]
//                 [--cost-report FILE] [--read-only]
//                 [--pull-card-at-write K [--pull-mode lost|torn|landed]]
//                 [--pull-card-at-read K] [--cut-power-at-write K]
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/DeviceConfig.h"

struct SimOptions {
  std::string card;     // --card IMAGE
  bool noCard = false;  // --no-card
  std::string cardDir;  // --card-dir DIR
  std::string eeprom, flash, bootrom;
  std::optional<int64_t> time;
  double battery = 3.7;
  bool referenceZero = false;
  std::string script;  // "-" = standard input
  bool headless = false;
  std::string audioOut;
  uint64_t maxFrames = 0;
  std::string costReport;  // --cost-report FILE
  bool readOnly = false;   // --read-only: a write-protected card
  bool help = false;

  // Faults at one transfer, each counted from power-on; 0 = none. The card pulled at its K-th
  // sector write (that write lost, torn in half, or landed although the card reports it
  // failed) or at its K-th sector read: that transfer and every one after it fail, and the
  // card stays pulled. The power cut at the K-th EEPROM or flash write, which does not land:
  // the run ends with SimExit::kPowerCut.
  uint64_t pullCardAtWrite = 0;
  std::string pullMode = "lost";
  uint64_t pullCardAtRead = 0;
  uint64_t cutPowerAtWrite = 0;

  // False with a message naming the bad option.
  bool parse(int argc, const char* const* argv, std::string* error);
  // Which files the run uses, decided here for every front end: with none of --card,
  // --card-dir and --no-card, the sample card in sampleDir (card.img) and, unless --eeprom or
  // --flash name others, the sample's eeprom.bin and flash.bin. The run works on those files
  // themselves, so what the program changes stays for the next run, as on a real card. False
  // with a message when the sample card is missing.
  bool chooseFiles(const std::string& sampleDir, std::string* error);
  // Puts the card the options name into the slot (nothing for --no-card). False with a
  // message when it cannot. `notes` gets what the user should know of a card that goes in all
  // the same: an image without a FAT volume, the entries a --card-dir folder had to leave out.
  bool insertCard(std::string* error, std::vector<std::string>* notes = nullptr) const;
  // What the user should know of the card when the run ends: for a write-protected card, the
  // writes it refused and that the image is as it was (empty otherwise).
  std::string cardEndNote() const;
  // The device configuration. The clock starts at --time, else at the host clock for
  // interactive runs and at HostDevice::kScriptedEpoch for scripted ones.
  DeviceConfig deviceConfig() const;
  // Arms the faults the options name, once the device is reset and the card is in the slot.
  void armFaults() const;
  // The options that arm these faults again, as a command line has them ("" for none).
  std::string faultArguments() const;
  static const char* usage();
  // What each option means, printed after usage() by --help.
  static const char* optionHelp();

 private:
  // One of the fault options: true when `opt` is one, with a message in `error` when its
  // value is bad (empty when good).
  bool faultOption(const std::string& opt, const std::function<bool(std::string*)>& value,
                   std::string* error);
};
