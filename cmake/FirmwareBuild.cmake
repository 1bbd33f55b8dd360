# cmake -DSOURCE=<tree> -DBINARY=<build/device> -P FirmwareBuild.cmake: configures the firmware
# build with the cross toolchain when it is not configured yet (or was deleted), then builds it.
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja
            --toolchain ${SOURCE}/cmake/arm-none-eabi.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
    RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "the firmware build cannot be configured")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j 4 RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "the firmware build failed")
endif()
