// The real-time clock: seconds since 1970-01-01 00:00:00 (a stopped clock starts at 0).
#pragma once
#include <cstdint>
#include <ctime>

namespace Pokitto {

std::time_t time(std::time_t* out);
void set_time(std::time_t seconds);

}  // namespace Pokitto
