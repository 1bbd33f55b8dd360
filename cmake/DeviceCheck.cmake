# The device check: `cmake --build build --target device-check` compiles the application's
# folders, the platform headers and the generated art with the Cortex-M0+ cross compiler and
# prints the footprint (tools/dev/device-check.sh). The test command runs it as the CTest test
# `device.device_check`.
find_program(QUERNFOLD_DEVICE_CXX arm-none-eabi-g++)

set(device_check_generated)
set(device_check_deps)
foreach(target quernfold_fonts quernfold_art)
  if(TARGET ${target})
    list(APPEND device_check_generated ${CMAKE_BINARY_DIR}/art/${target}_data.cpp)
    list(APPEND device_check_deps ${target})
  endif()
endforeach()

add_custom_target(device-check
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/dev/device-check.sh ${CMAKE_BINARY_DIR}
          ${device_check_generated}
  DEPENDS ${device_check_deps}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  USES_TERMINAL
  COMMENT "Compiling the application for the device")

if(QUERNFOLD_TESTS)
  add_test(NAME device.device_check
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/dev/device-check.sh ${CMAKE_BINARY_DIR}
            ${device_check_generated})
  if(NOT QUERNFOLD_DEVICE_CXX)
    message(WARNING "arm-none-eabi-g++ not found: the device check will fail (run tools/dev/setup.sh)")
  endif()
endif()
