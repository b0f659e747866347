# Each folder under src/ is one library whose headers are reached as "<folder>/name.hpp"
# through that library's target alone: the target's public include folder holds just a
# link named after the folder. A file that includes a header of a library its target does
# not link fails to compile, so the link graph is the layering.
function(lumivane_module target folder)
  set(dir ${CMAKE_BINARY_DIR}/modules/${folder})
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
