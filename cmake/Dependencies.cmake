# Every dependency comes from a Debian package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
# Debian's Bullet CMake config carries broken relative paths; its .pc file is
# the single-precision build, which is what btScalar == float expects.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(_lib Recast Detour DetourCrowd)
  find_library(RECAST_${_lib}_LIBRARY ${_lib} REQUIRED)
  add_library(Recast::${_lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${_lib} PROPERTIES
    IMPORTED_LOCATION "${RECAST_${_lib}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

# The desktop front end (app/ only): window, input and sound, text, OpenGL loader, PNG files.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(SP_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(SP_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
