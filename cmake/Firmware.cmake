# The console's firmware: the same source tree configured a second time in build/device/ with
# the cross toolchain (cmake/arm-none-eabi.cmake) and built with every build of the simulator
# (the target `firmware`, cmake/FirmwareBuild.cmake). It yields build/device/quernfold.bin
# (and .elf, .map) and build/device/footprint.txt; the footprint check fails that build when
# a budget is exceeded, and the CTest test `device.firmware` checks the image and its
# footprint again.
set(QUERNFOLD_FIRMWARE_DIR ${CMAKE_BINARY_DIR}/device)
add_custom_target(firmware ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${QUERNFOLD_FIRMWARE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/FirmwareBuild.cmake
  USES_TERMINAL
  COMMENT "Building the firmware for the console")

add_test(NAME device.firmware
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/firmware/check.sh ${QUERNFOLD_FIRMWARE_DIR})
