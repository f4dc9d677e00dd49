# Compiles through ccache when it is installed, so that a build in a fresh
# clone in another folder reuses what an earlier build compiled. Paths inside
# the source tree are hashed relative to the build folder and the build
# folder's own path is left out of the hash; the tests' precompiled header
# needs the sloppiness below to hit. SEPFMT_CCACHE=OFF compiles directly.
# __FILE__ names a source by its path in the tree, in a unity build's batches
# too (they include each source by its absolute path), so that GoogleTest's
# assertions compile the same in any clone.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
option(SEPFMT_CCACHE "Compile through ccache when it is installed" ON)
if(SEPFMT_CCACHE)
  find_program(SEPFMT_CCACHE_PROGRAM ccache)
  if(SEPFMT_CCACHE_PROGRAM)
    set(sepfmt_ccache_launcher ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${SEPFMT_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${sepfmt_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${sepfmt_ccache_launcher})
  endif()
endif()
