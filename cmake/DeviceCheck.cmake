# The device check: `cmake --build build --target device-check` compiles the application's
# libraries (QUERNFOLD_APP_DIRS), the device's own sources (platform/device), the platform
# headers and the generated art with the Cortex-M0+ cross compiler, with the project's
# warnings, and prints the footprint (tools/dev/device-check.sh). The test command runs it as
# the CTest test `device.device_check`.
find_program(QUERNFOLD_DEVICE_CXX arm-none-eabi-g++ REQUIRED)

set(device_check_targets quernfold_fonts quernfold_art)
foreach(dir ${QUERNFOLD_APP_DIRS})
  list(APPEND device_check_targets quernfold_${dir})
endforeach()
file(GLOB device_check_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/device/*.cpp)
foreach(target ${device_check_targets})
  list(APPEND device_check_sources "$<FILTER:$<TARGET_PROPERTY:${target},SOURCES>,INCLUDE,\\.cpp$>")
endforeach()
string(REPLACE ";" " " device_warnings "${QUERNFOLD_WARNINGS}")
set(device_check_command
  ${CMAKE_COMMAND} -E env "DEVICE_CXX=${QUERNFOLD_DEVICE_CXX}" "DEVICE_WARNINGS=${device_warnings}"
  bash ${PROJECT_SOURCE_DIR}/tools/dev/device-check.sh ${CMAKE_BINARY_DIR} ${device_check_sources})

add_custom_target(device-check
  COMMAND ${device_check_command}
  DEPENDS ${device_check_targets}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMAND_EXPAND_LISTS
  USES_TERMINAL
  COMMENT "Compiling the application for the device")

add_test(NAME device.device_check COMMAND ${device_check_command} COMMAND_EXPAND_LISTS)
