// The real-time clock: seconds since 1970-01-01 00:00:00 (a stopped clock starts at 0).
// Call it as Pokitto::time (or time(nullptr) with `using namespace Pokitto;`), never as the
// C library's ::time or std::time, which on the host read the host's clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace Pokitto {

std::time_t time(std::time_t* out);
// time(nullptr) under `using namespace Pokitto;` picks this one over the C library's time().
inline std::time_t time(std::nullptr_t) { return time(static_cast<std::time_t*>(nullptr)); }
// The clock's counter is 32 bits wide: it holds the seconds 0 to CLOCK_LAST, that is from
// 1970-01-01 00:00:00 to 2106-02-07 06:28:15; set_time keeps only the low 32 bits.
constexpr std::time_t kClockLast = 0xFFFFFFFF;
void set_time(std::time_t seconds);

}  // namespace Pokitto
