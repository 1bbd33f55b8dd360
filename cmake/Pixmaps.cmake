# quernfold_pixmaps(<target> <source-dir>): a static library of the constant arrays converted
# from every *.pix and *.font pixel map under <source-dir> (see tools/pixmap/pixmap.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QUERNFOLD_PIXMAP_TOOL ${CMAKE_CURRENT_LIST_DIR}/../tools/pixmap/pixmap.py)

function(quernfold_pixmaps target source_dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.pix ${source_dir}/*.font)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_data.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND Python3::Interpreter ${QUERNFOLD_PIXMAP_TOOL} ${out} ${sources}
    DEPENDS ${sources} ${QUERNFOLD_PIXMAP_TOOL}
    COMMENT "Converting pixel maps for ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out})
endfunction()
