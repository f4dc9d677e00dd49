# Helpers shared by every folder's CMakeLists.

include(SepfmtLayers)

set(SEPFMT_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# The host, tests and tools: GCC 12 at -O2 and above warns falsely of
# overlapping copies inside std::string concatenation (-Wrestrict), so that
# warning is off for them; the plug-in keeps it.
set(SEPFMT_TOOL_WARNINGS ${SEPFMT_WARNINGS} $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
# The plug-in's layers: no implicit conversion that can change a value either.
set(SEPFMT_LAYER_WARNINGS ${SEPFMT_WARNINGS} -Wconversion -Wsign-conversion)

# sepfmt_layer(NAME DEPS...): an object library of the folder's .cpp files,
# compiled with the project's warnings, linking the layers below it (DEPS,
# which must be layers it sees: SepfmtLayers.cmake).
function(sepfmt_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    # A layer still being written: keep the target so the others link.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  string(REGEX REPLACE "^sepfmt_" "" part ${name})
  sepfmt_check_layer_links(${part} ${ARGN})
  add_library(${name} OBJECT ${sources})
  target_compile_options(${name} PRIVATE ${SEPFMT_LAYER_WARNINGS})
  # GCC's unique symbols (inline and template statics of the standard library)
  # would make the plug-in impossible to unload with dlclose.
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-gnu-unique>)
  # A section per function and object, so that the plug-in's link keeps
  # only what its entry points reach (--gc-sections).
  target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  # The optimised plug-in calls the C library through its GOT entries
  # directly, without a jump through the PLT on every strlen and memcpy.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-fno-plt>)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC sepfmt_interface ${ARGN})
endfunction()

# sepfmt_collect_objects(VAR LAYERS...): the object files of every layer.
function(sepfmt_collect_objects var)
  set(objects)
  foreach(layer IN LISTS ARGN)
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
  endforeach()
  set(${var} ${objects} PARENT_SCOPE)
endfunction()

# sepfmt_add_subdirectories(): every direct subfolder that has a CMakeLists.txt.
function(sepfmt_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
