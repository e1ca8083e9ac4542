# Shared build helpers.

# viremo_add_test(<name> SOURCES a.cpp b.cpp [LIBS x y] [XVFB] [SERIAL] [TIMEOUT sec] [ENV "K=V" ...]
#                  [WRAP cmd args...])   WRAP runs the test under a command, e.g. WRAP dbus-run-session --
# One executable per test, linked against the App library, run by CTest.
# Tests run on Qt's offscreen platform unless XVFB asks for a real GL surface.
function(viremo_add_test name)
  cmake_parse_arguments(T "XVFB;SERIAL" "TIMEOUT" "SOURCES;LIBS;ENV;WRAP" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE App Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE
    VIREMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VIREMO_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${T_WRAP} xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${T_WRAP} $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${platform};QT_QUICK_CONTROLS_STYLE=Basic;${T_ENV}")
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# viremo_check_layer(<static library>)
# A layer links on its own: every object of the library goes into a throw-away shared object
# that may leave no symbol undefined, so a call into a layer above (which the library does not
# and must not link) fails the build.
function(viremo_check_layer lib)
  if(VIREMO_FUZZ)
    return()  # the sanitizer runtimes are linked into executables only
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${lib}_layer_check.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Every object of ${lib} is linked in whole.\n")
  add_library(${lib}_layer_check SHARED ${source})
  set_target_properties(${lib}_layer_check PROPERTIES AUTOMOC OFF)
  target_link_libraries(${lib}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  target_link_options(${lib}_layer_check PRIVATE LINKER:--no-undefined)
endfunction()
