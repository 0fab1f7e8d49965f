# orv_glob_sources(OUT dir...): every .cpp below the given source folders.
function(orv_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  # rwdata is its own library; keep it out of the folders that contain it.
  if(NOT "apps/roomviewer/rwdata" IN_LIST ARGN)
    list(FILTER files EXCLUDE REGEX "/apps/roomviewer/rwdata/")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# orv_add_library(name "sources" deps...): a static library of the sources, linking the given
# libraries publicly.
function(orv_add_library name sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
