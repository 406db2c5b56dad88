# vantrel_module(<core|gui> <name> <deps...>): a static library over
# src/<layer>/<name>; an interface library while the folder has no sources yet.
function(vantrel_module layer name)
  set(target ${layer}_${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${layer}/${name}/*.cpp
    ${CMAKE_SOURCE_DIR}/src/${layer}/${name}/*.h
    ${CMAKE_SOURCE_DIR}/src/${layer}/${name}/*.qrc)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|qrc)$|\\.h$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# vantrel_test_dir(<core|gui>): one test executable per tests/<layer>/<sub>/tst_*.cpp,
# linked with the subsystem's library and the test support library.
function(vantrel_tests layer)
  file(GLOB subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*)
  foreach(dir ${subs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(sub ${dir} NAME)
    file(GLOB tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    file(GLOB extras CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.qrc)
    foreach(tst ${tsts})
      get_filename_component(base ${tst} NAME_WE)
      set(exe ${layer}_${sub}_${base})
      add_executable(${exe} ${tst} ${extras})
      target_link_libraries(${exe} PRIVATE ${layer}_${sub} test_support Qt6::Test)
      if(EXISTS ${dir}/deps.cmake)
        include(${dir}/deps.cmake)
      endif()
      set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_compile_definitions(${exe} PRIVATE VANTREL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
        VANTREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
      add_test(NAME ${layer}.${sub}.${base} COMMAND ${exe})
      set_tests_properties(${layer}.${sub}.${base} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;TZ=America/New_York;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
    endforeach()
  endforeach()
endfunction()
