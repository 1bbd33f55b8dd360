# The console's optimisation in every build type: for size, with debug information where the
# type has it (read by cmake/arm-none-eabi.cmake after CMake's own defaults).
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_FLAGS_DEBUG_INIT "-Og -g")
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO_INIT "-Os -g -DNDEBUG")
  set(CMAKE_${lang}_FLAGS_RELEASE_INIT "-Os -DNDEBUG")
  set(CMAKE_${lang}_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
endforeach()
