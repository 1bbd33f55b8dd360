// The analog inputs (mbed's C layer).
#pragma once
#include <cstdint>

#include "platform/PinNames.h"

struct analogin_t {
  PinName pin;
};

void analogin_init(analogin_t* obj, PinName pin);
uint16_t analogin_read_u16(analogin_t* obj);  // 0..65535
float analogin_read(analogin_t* obj);         // 0.0..1.0
