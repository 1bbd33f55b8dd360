// A model of an SD card in SPI mode over a card image, behind the SSP0 registers and the
// chip-select pin as the device's card driver sees them through its register layer. It
// answers the basic commands (0, 8, 55, ACMD41, 58, 16, 17, 24) as a version 1, a standard
// capacity or a high capacity card, and can be told to fail in the ways real cards do.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class SdCardModel {
 public:
  enum class Kind { None, Version1, StandardCapacity, HighCapacity };
  enum class Fault {
    None,
    ReadErrorToken,  // a read answers with an error token instead of data
    NoReadToken,     // a read never sends its data token
    WriteRejected,   // the data response says the write failed
    BusyForever,     // the card never ends programming after a write
    NeverReady,      // ACMD41 never reports the card ready
  };

  SdCardModel(Kind kind, std::vector<uint8_t> image);

  // The register layer.
  uint32_t read(uint32_t address);
  void write(uint32_t address, uint32_t value);
  void delayMs(uint32_t) {}

  void setFault(Fault fault) { fault_ = fault; }
  // Rounds of ACMD41 the card stays busy before it is ready.
  void setStartRounds(int rounds) { startRounds_ = rounds; }
  const std::vector<uint8_t>& image() const { return image_; }
  uint64_t exchanges() const { return exchanges_; }
  // The command indexes in the order received (ACMD41 as 41).
  const std::vector<int>& commands() const { return commands_; }
  // The SSP prescale in force when each command arrived.
  const std::vector<uint32_t>& prescales() const { return prescales_; }
  bool selected() const { return selected_; }

 private:
  uint8_t exchange(uint8_t out);
  void command();
  void respond(std::initializer_list<uint8_t> bytes);
  uint8_t r1() const { return idle_ ? 0x01 : 0x00; }
  void finishWrite();

  Kind kind_;
  std::vector<uint8_t> image_;
  Fault fault_ = Fault::None;
  int startRounds_ = 3;
  bool selected_ = false;
  bool idle_ = false;
  bool appCommand_ = false;
  bool blockLength512_ = false;
  std::vector<uint8_t> commandBytes_;
  std::deque<uint8_t> out_;
  enum class Write { None, WaitToken, Data } write_ = Write::None;
  uint32_t writeBlock_ = 0;
  std::vector<uint8_t> writeData_;
  bool busyForever_ = false;
  bool rx_ = false;
  uint8_t rxByte_ = 0xFF;
  uint64_t exchanges_ = 0;
  std::vector<int> commands_;
  std::vector<uint32_t> prescales_;
  std::map<uint32_t, uint32_t> registers_;
};
