# The include rule, run as a test over the source tree (ROOT): a library
# reaches another only through the kernel's library kit, so a file of a
# library includes headers of kernel/, shell/ and sys/, of its own library,
# and of another library only that library's <lib>_struct.h, where it reads
# records in place. The interface libraries in gui/ are built on the widget
# set and on the interface library's own headers, so gui/ may also include
# widgets/ and gui/. A library is the folder holding its <lib>_startup.cpp
# (with everything below it); a folder without one belongs to its top folder.
# Each include that breaks the rule is listed, and the test fails.
if(NOT ROOT)
  message(FATAL_ERROR "include_rule.cmake: ROOT is not set")
endif()

file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
set(sources)
foreach(top ${tops})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^(build.*|tests|bench|tools|\\..*|kernel|shell|sys)$")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.h)
  list(APPEND sources ${found})
endforeach()

function(library_of path out)
  get_filename_component(dir ${path} DIRECTORY)
  while(dir MATCHES "/")
    file(GLOB startup ${ROOT}/${dir}/*_startup.cpp)
    if(startup)
      set(${out} ${dir} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

set(broken 0)
foreach(src ${sources})
  library_of(${src} lib)
  string(REGEX MATCH "^[^/]+" top ${src})
  file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" inc "${line}")
    if(inc MATCHES "^(kernel|shell|sys)/" OR inc MATCHES "^[^/]+/([^/]+/)?[a-z0-9]+_struct\\.h$")
      continue()
    endif()
    string(FIND "${inc}" "${lib}/" at)
    if(at EQUAL 0)
      continue()
    endif()
    if(top STREQUAL "gui" AND inc MATCHES "^(gui|widgets)/")
      continue()
    endif()
    message(STATUS "${src}: #include \"${inc}\" reaches into another library")
    math(EXPR broken "${broken} + 1")
  endforeach()
endforeach()

list(LENGTH sources count)
if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the include rule")
endif()
message(STATUS "include rule holds in ${count} files")
