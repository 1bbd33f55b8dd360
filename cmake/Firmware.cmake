# The console's firmware: the same source tree configured again in build/device/ with the
# cross toolchain (cmake/arm-none-eabi.cmake) and built with every build of the simulator.
# It yields build/device/quernfold.bin (and .elf, .map) and build/device/footprint.txt; the
# footprint check fails that build when a budget is exceeded, and the CTest test
# `device.firmware` checks the image and its footprint again.
include(ExternalProject)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QUERNFOLD_FIRMWARE_DIR ${CMAKE_BINARY_DIR}/device)
ExternalProject_Add(firmware
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${QUERNFOLD_FIRMWARE_DIR}
  CMAKE_ARGS --toolchain ${CMAKE_SOURCE_DIR}/cmake/arm-none-eabi.cmake
             -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${QUERNFOLD_FIRMWARE_DIR} -j 4
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

if(QUERNFOLD_TESTS)
  add_test(NAME device.firmware
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/firmware/check.sh ${QUERNFOLD_FIRMWARE_DIR})
endif()
