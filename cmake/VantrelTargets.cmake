# A thread-sanitizer build (VANTREL_TSAN=ON) for finding data races between the
# UI thread and the workers. It cannot be combined with VANTREL_SANITIZE: the
# address and thread sanitizers exclude each other.
option(VANTREL_TSAN "Build with ThreadSanitizer" OFF)
if(VANTREL_TSAN)
  if(VANTREL_SANITIZE)
    message(FATAL_ERROR "VANTREL_TSAN and VANTREL_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# vantrel_test(NAME <exe> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One test executable per area, its cases discovered by CTest and labelled.
function(vantrel_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main vantrel_warnings Threads::Threads)
  # The folders reach the tests as macros: a list-valued ENVIRONMENT does not
  # survive the discovery script's own list splitting.
  target_compile_definitions(${T_NAME} PRIVATE
    VANTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANTREL_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()

# Sources of a target: every .cpp under the given folders (not recursive), so that
# files added by different people never fight over one list.
function(vantrel_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
