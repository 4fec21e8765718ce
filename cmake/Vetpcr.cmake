# Build helpers shared by every folder.

# Every library the application is made of, lowest layer first; tests and the application link them all.
set_property(GLOBAL PROPERTY VETPCR_LIBRARIES "")

# vetpcr_add_library(<name> [DEPENDS <targets>...])
# One static library of every source below the calling folder (new files are picked up at the next build).
function(vetpcr_add_library name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(NOT sources)
    # A folder whose first sources are still to come: an empty library keeps the layers linkable.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set_property(GLOBAL APPEND PROPERTY VETPCR_LIBRARIES ${name})
endfunction()

# vetpcr_add_test(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>])
# A Qt Test executable registered in CTest. It runs offscreen on the simulated instrument; each test
# executable makes its own temporary app dir and sys root (tests/support/TestEnv), so ctest -j is safe.
function(vetpcr_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  get_property(libs GLOBAL PROPERTY VETPCR_LIBRARIES)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vetpcr_testsupport ${libs} ${T_LIBS} Qt6::Widgets Qt6::Test)
  target_compile_definitions(${name} PRIVATE VETPCR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VETPCR_HW=sim;QT_LOGGING_RULES=qt.qpa.*=false;LC_ALL=C")
endfunction()

# vetpcr_add_tests_here([LIBS <targets>...])
# Every tst_*.cpp of the calling folder becomes one test executable of the same name.
function(vetpcr_add_tests_here)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    vetpcr_add_test(${name} SOURCES ${src} LIBS ${T_LIBS})
  endforeach()
endfunction()
