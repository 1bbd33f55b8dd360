// The 4 KB EEPROM, read and written by the chip's in-application-programming ROM.
#pragma once
#include <cstdint>

constexpr uint16_t kEepromSize = 4096;

uint8_t eeprom_read_byte(uint16_t address);
void eeprom_write_byte(uint16_t address, uint8_t value);
void readEEPROM(uint16_t address, uint8_t* buffer, uint32_t count);
void writeEEPROM(uint16_t address, const uint8_t* buffer, uint32_t count);
