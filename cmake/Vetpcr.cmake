# Build helpers shared by every folder.

# Every library the application is made of, lowest layer first; tests and the application link them all.
set_property(GLOBAL PROPERTY VETPCR_LIBRARIES "")

# The layers of the libraries, lowest first. A library links only libraries of lower layers; the subsystems may
# also link each other. Above them all stand the application, the tests (with their helpers) and the benchmarks,
# the only targets that link the shell. The layer check of the test suite reads these from the build's targets.
set(VETPCR_LIBRARY_LAYERS platform core datastore ui subsystem sim shell)
set(VETPCR_TOP_LAYERS app test bench)

# vetpcr_set_layer(<target> <layer>)
# States the layer of a target that is not made by vetpcr_add_library (executables, test helpers).
function(vetpcr_set_layer target layer)
  if(NOT layer IN_LIST VETPCR_LIBRARY_LAYERS AND NOT layer IN_LIST VETPCR_TOP_LAYERS)
    message(FATAL_ERROR "${target}: unknown layer '${layer}' (layers: ${VETPCR_LIBRARY_LAYERS} ${VETPCR_TOP_LAYERS})")
  endif()
  set_target_properties(${target} PROPERTIES VETPCR_LAYER ${layer})
endfunction()

# vetpcr_add_library(<name> LAYER <layer> [DEPENDS <targets>...])
# One static library of every source below the calling folder (new files are picked up at the next build).
function(vetpcr_add_library name)
  cmake_parse_arguments(L "" "LAYER" "DEPENDS" ${ARGN})
  if(NOT L_LAYER OR NOT L_LAYER IN_LIST VETPCR_LIBRARY_LAYERS)
    message(FATAL_ERROR "${name}: vetpcr_add_library needs LAYER, one of: ${VETPCR_LIBRARY_LAYERS}")
  endif()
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
  vetpcr_set_layer(${name} ${L_LAYER})
  # The folder whose includes the layer check reads, relative to the source root.
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES VETPCR_DIR "${dir}")
  set_property(GLOBAL APPEND PROPERTY VETPCR_LIBRARIES ${name})
endfunction()

# vetpcr_add_test(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>] [LABELS <labels>...])
# A Qt Test executable registered in CTest. It runs offscreen on the simulated instrument; each test
# executable makes its own temporary app dir and sys root (tests/support/TestEnv), so ctest -j is safe.
# LABELS marks it for ctest -L / -LE (for example "long" for whole instrument runs).
function(vetpcr_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  get_property(libs GLOBAL PROPERTY VETPCR_LIBRARIES)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vetpcr_testsupport ${libs} ${T_LIBS} Qt6::Widgets Qt6::Test)
  target_compile_definitions(${name} PRIVATE VETPCR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  vetpcr_set_layer(${name} test)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(VETPCR_TEST_TIMEOUT_FACTOR)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${VETPCR_TEST_TIMEOUT_FACTOR}")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VETPCR_HW=sim;QT_LOGGING_RULES=qt.qpa.*=false;LC_ALL=C")
  if(VETPCR_TEST_TIMEOUT_FACTOR)
    # Qt Test's own limit for one test function, five minutes, grows alike.
    math(EXPR function_ms "300000 * ${VETPCR_TEST_TIMEOUT_FACTOR}")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${function_ms}")
    # And so do the bounds a test puts on real time (GuiStallProbe's).
    target_compile_definitions(${name} PRIVATE VETPCR_TEST_TIME_FACTOR=${VETPCR_TEST_TIMEOUT_FACTOR})
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# vetpcr_add_tests_here([LIBS <targets>...] [LONG <test names>...])
# Every tst_*.cpp of the calling folder becomes one test executable of the same name; those named in LONG carry
# the label "long" and a longer time limit.
function(vetpcr_add_tests_here)
  cmake_parse_arguments(T "" "" "LIBS;LONG" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(labels "")
    set(timeout "")
    if(name IN_LIST T_LONG)
      set(labels long)
      set(timeout 900)
    endif()
    vetpcr_add_test(${name} SOURCES ${src} LIBS ${T_LIBS} LABELS ${labels} TIMEOUT ${timeout})
  endforeach()
endfunction()

# The facts the layer check reads: every target of the build with its stated layer, the targets it links directly,
# as CMake itself holds them once every folder is read (aliases resolved, link-only wrappers removed), and for each
# library the folder of its sources.
function(vetpcr_write_layer_facts)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND dirs ${subdirs})
  endwhile()

  set(facts "# Written at configure time from the build's own targets; read by cmake/CheckLayers.cmake.\n")
  string(APPEND facts "set(VETPCR_LIBRARY_LAYERS \"${VETPCR_LIBRARY_LAYERS}\")\n")
  string(APPEND facts "set(VETPCR_TOP_LAYERS \"${VETPCR_TOP_LAYERS}\")\n")
  string(APPEND facts "set(VETPCR_SOURCE_ROOT \"${CMAKE_SOURCE_DIR}\")\n")
  set(kept "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    list(APPEND kept ${target})
    get_target_property(layer ${target} VETPCR_LAYER)
    if(NOT layer)
      set(layer "")
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(items ${target} LINK_LIBRARIES)
    endif()
    set(links "")
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(TARGET "${item}")
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
          set(item ${aliased})
        endif()
        list(APPEND links "${item}")
      endif()
    endforeach()
    string(APPEND facts "set(VETPCR_LAYER_${target} \"${layer}\")\n")
    get_target_property(dir ${target} VETPCR_DIR)
    if(dir)
      string(APPEND facts "set(VETPCR_DIR_${target} \"${dir}\")\n")
    endif()
    string(APPEND facts "set(VETPCR_LINKS_${target} \"${links}\")\n")
  endforeach()
  string(APPEND facts "set(VETPCR_TARGETS \"${kept}\")\n")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layer_facts.cmake CONTENT "${facts}" @ONLY)
endfunction()
# Once the whole tree is read, whichever folder adds the last target.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vetpcr_write_layer_facts)
