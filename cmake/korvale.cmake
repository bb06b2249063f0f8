# korvale_library(NAME DIR): a static library of every .cpp directly in DIR.
# The field-table generator turns the DIR/*_struct.h headers into
# gen/LIB_info.cpp (their INFO_ routines and DATA_LIB) in the build tree.
function(korvale_library name dir)
  # An optional third argument names the library for DATA_<lib> (default: NAME).
  set(lib ${name})
  if(ARGC GREATER 2)
    set(lib ${ARGV2})
  endif()
  # A library's back ends live in DIR/interface/<format>/ and are part of it.
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/interface/*/*.cpp)
  file(GLOB struct_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*_struct.h)
  set(gen_src)
  if(struct_headers)
    set(gen_src ${CMAKE_BINARY_DIR}/gen/${lib}_info.cpp)
    add_custom_command(
      OUTPUT ${gen_src}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen
      COMMAND korvale_fieldgen --lib ${lib} --out ${gen_src} ${struct_headers}
      DEPENDS korvale_fieldgen ${struct_headers}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      COMMENT "Generating field tables of ${lib}")
  endif()
  if(NOT srcs AND NOT gen_src)
    # An empty library still has to exist so that the link line stays the same.
    set(stub ${CMAKE_BINARY_DIR}/gen/${name}_empty.cpp)
    file(WRITE ${stub} "// library ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${gen_src})
  target_link_libraries(${name} PUBLIC korvale_options)
endfunction()

# korvale_names_built_from_numbers(TARGET): g++ 12's optimiser reports
# overlapping copies inside std::string when a string is built as
# `"x" + std::to_string(n)`, an idiom the tests and benchmarks use for names
# throughout; the copies cannot overlap (a literal and a fresh temporary) and
# later compilers no longer report them. The program's own code avoids the
# idiom instead, so only these targets leave the report off.
function(korvale_names_built_from_numbers target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# korvale_unit_tests(SUBSYSTEM): one GoogleTest executable of tests/unit/SUBSYSTEM/*.cpp.
function(korvale_unit_tests subsystem)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/${subsystem}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target unit_${subsystem})
  add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/tools/leak_check_env.cpp)
  target_link_libraries(${target} PRIVATE korvale_options korvale_all GTest::gtest GTest::gtest_main pthread)
  korvale_names_built_from_numbers(${target})
  # Anything a test writes by a relative name lands in its own run directory.
  set(rundir ${CMAKE_BINARY_DIR}/tests/run/unit/${subsystem})
  file(MAKE_DIRECTORY ${rundir})
  # The tests of one program share its run directory and the file names in
  # it, so they take turns; programs of different subsystems still run side
  # by side. Tests that need a display start their own X server; the rest
  # see none, whatever the caller's DISPLAY. A test that hangs (a client
  # waiting on its server) fails after five minutes instead of holding the run.
  gtest_discover_tests(${target} TEST_PREFIX "${subsystem}." DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${rundir}
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "KORVALE_SOURCE=${CMAKE_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION "DISPLAY=unset:" RESOURCE_LOCK ${rundir})
endfunction()

# korvale_script_tests(SUBSYSTEM): every tests/scripts/SUBSYSTEM/NAME.k with a NAME.expected
# becomes the test script.SUBSYSTEM.NAME, run by the real binary in batch mode.
function(korvale_script_tests subsystem)
  # A script runs several times slower under the sanitizers, and slower still
  # on a machine that many such runs share.
  set(timeout 120)
  if(KORVALE_SANITIZE)
    set(timeout 600)
  endif()
  # Under the thread checker a script runs some ten times slower, twice.
  if(KORVALE_TSAN)
    set(timeout 1200)
  endif()
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/${subsystem}/*.k)
  foreach(script ${scripts})
    get_filename_component(base ${script} NAME_WE)
    get_filename_component(sdir ${script} DIRECTORY)
    if(NOT EXISTS ${sdir}/${base}.expected)
      continue()
    endif()
    add_test(NAME script.${subsystem}.${base}
             COMMAND korvale_scripttest $<TARGET_FILE:korvale> ${script}
                     ${CMAKE_BINARY_DIR}/tests/run/${subsystem}/${base})
    set_tests_properties(script.${subsystem}.${base} PROPERTIES TIMEOUT ${timeout})
  endforeach()
endfunction()
