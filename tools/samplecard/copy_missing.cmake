# cmake -DFROM=DIR -DTO=DIR -P copy_missing.cmake: copies the sample card, EEPROM and flash
# images from the pristine folder to the working folder, each only when it is missing there.
foreach(name card.img eeprom.bin flash.bin)
  if(NOT EXISTS ${TO}/${name})
    file(MAKE_DIRECTORY ${TO})
    file(COPY_FILE ${FROM}/${name} ${TO}/${name})
    message(STATUS "Sample ${name} made at ${TO}/${name}")
  endif()
endforeach()
