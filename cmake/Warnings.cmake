# Project-wide compile flags. Third-party headers come in through imported
# targets, which CMake marks as system includes, so their warnings stay quiet.
add_library(sp_flags INTERFACE)
target_compile_options(sp_flags INTERFACE -Wall -Wextra -Wpedantic)
if(SP_WERROR)
  target_compile_options(sp_flags INTERFACE -Werror)
endif()
if(SP_SANITIZE)
  # Debug builds keep the asserts on; -O1 keeps the sanitized tests quick.
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(sp_flags INTERFACE $<$<CONFIG:Debug>:-O1>)
  target_compile_options(sp_flags INTERFACE ${_san})
  target_link_options(sp_flags INTERFACE ${_san})
  target_compile_definitions(sp_flags INTERFACE SP_SANITIZE=1)
endif()
