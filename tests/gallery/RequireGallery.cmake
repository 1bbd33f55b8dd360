# Included by CTest in every test folder after the folder's discovered gtest cases: each case
# requires the gallery's fixture, so that the gallery is put together after the last of them
# (screens.gallery, FIXTURES_CLEANUP). gtest_discover_tests lists a program's cases in
# <target>_TESTS. A case given FIXTURES_REQUIRED of its own must name quernfold_screens too.
get_cmake_property(quernfold_variables VARIABLES)
foreach(quernfold_variable ${quernfold_variables})
  if(quernfold_variable MATCHES "_TESTS$")
    list(LENGTH ${quernfold_variable} quernfold_count)
    if(quernfold_count GREATER 0)
      set_tests_properties(${${quernfold_variable}} PROPERTIES FIXTURES_REQUIRED quernfold_screens)
    endif()
  endif()
endforeach()
