# ccache, when installed, as the compiler launcher. The cache lives in ccache's default folder in
# the user's cache folder (~/.cache/ccache), so a fresh clone on a machine that built before reuses
# it: paths are hashed relative to the source folder and the build folder's own path is left out.
option(VAZURIR_CCACHE "Compile through ccache when it is installed" ON)
find_program(VAZURIR_CCACHE_PROGRAM ccache)
if(VAZURIR_CCACHE AND VAZURIR_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        # Precompiled headers are included with -include; these let ccache cache such units.
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${VAZURIR_CCACHE_PROGRAM})
    message(STATUS "Compiling through ${VAZURIR_CCACHE_PROGRAM}")
endif()
