# The web build's zlib: the stored-block stand-in that sim/web/CMakeLists.txt defines.
set(ZLIB_FOUND TRUE)
