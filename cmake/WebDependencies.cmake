# The browser build (scripts/web, under emcmake): the compiled libraries come from
# SP_WEB_PREFIX, where scripts/web builds them from Debian's source packages; the
# header-only ones (GLM, nlohmann-json, stb) and the test framework's sources come
# from the host's Debian packages, as on the desktop.
set(SP_WEB_PREFIX "" CACHE PATH "Prefix holding the libraries built for the web")
if(NOT IS_DIRECTORY "${SP_WEB_PREFIX}/lib")
  message(FATAL_ERROR "SP_WEB_PREFIX (${SP_WEB_PREFIX}) holds no libraries: build with scripts/web")
endif()

# The web toolchain's libc++ misses a few C++20 headers; its shims come first.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The browser's default 16 MB heap is too small for some scenes and tests: let it grow.
add_link_options(-sALLOW_MEMORY_GROWTH=1)

# Host headers without the rest of /usr/include, which belongs to the host's C library.
set(_host ${CMAKE_BINARY_DIR}/host-include)
foreach(_dir glm nlohmann stb)
  if(NOT EXISTS ${_host}/${_dir})
    file(MAKE_DIRECTORY ${_host})
    file(CREATE_LINK /usr/include/${_dir} ${_host}/${_dir} SYMBOLIC)
  endif()
endforeach()

function(sp_web_library name)
  cmake_parse_arguments(_lib "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set(_paths)
  foreach(_l ${_lib_LIBS})
    list(APPEND _paths ${SP_WEB_PREFIX}/lib/lib${_l}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${_paths}"
    INTERFACE_INCLUDE_DIRECTORIES "${_lib_INCLUDES}")
endfunction()

sp_web_library(glm::glm INCLUDES ${_host})
sp_web_library(nlohmann_json::nlohmann_json INCLUDES ${_host})
# stb's image writer is compiled into the front end here (the desktop links Debian's libstb).
add_library(sp_web_stb STATIC ${PROJECT_SOURCE_DIR}/web/StbImageWrite.cpp)
target_include_directories(sp_web_stb SYSTEM PUBLIC ${_host})
sp_web_library(PkgConfig::STB INCLUDES ${_host})
set_property(TARGET PkgConfig::STB PROPERTY INTERFACE_LINK_LIBRARIES sp_web_stb)
sp_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${SP_WEB_PREFIX}/include)
sp_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath
  INCLUDES ${SP_WEB_PREFIX}/include/bullet)
foreach(_lib Recast Detour DetourCrowd)
  sp_web_library(Recast::${_lib} LIBS ${_lib} INCLUDES ${SP_WEB_PREFIX}/include/recastnavigation)
endforeach()
sp_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES ${SP_WEB_PREFIX}/include/SDL2)
sp_web_library(SDL2_ttf::SDL2_ttf LIBS SDL2_ttf freetype INCLUDES ${SP_WEB_PREFIX}/include/SDL2)
# WebGL2 through the GLES3 headers; see web/include/epoxy/gl.h.
sp_web_library(PkgConfig::EPOXY)

if(SP_BUILD_TESTS)
  # GoogleTest from its Debian sources (libgtest-dev), built for the web.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own build names the GTest:: targets the tests link.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
