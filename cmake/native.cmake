# Native build of the portable code: unit tests with sanitizers, benchmarks without.
option(TRIVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(TRIVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_library(trivane_core STATIC ${CORE_SOURCES})
target_include_directories(trivane_core PUBLIC ${CMAKE_SOURCE_DIR})

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
file(GLOB NATIVE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
if(NATIVE_TEST_SOURCES)
    add_executable(native_tests ${NATIVE_TEST_SOURCES})
    target_link_libraries(native_tests PRIVATE trivane_core GTest::gtest GTest::gtest_main Threads::Threads)
    gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60)
endif()

file(GLOB NATIVE_TEST_HOOKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cmake)
foreach(hook ${NATIVE_TEST_HOOKS})
    include(${hook})
endforeach()

# Benchmarks: built when Google Benchmark is present; meaningful only in an
# optimised build without sanitizers (-DTRIVANE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
find_package(benchmark QUIET)
if(benchmark_FOUND)
    file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${BENCH_SOURCES})
        get_filename_component(name ${src} NAME_WE)
        add_executable(bench_${name} ${src})
        target_link_libraries(bench_${name} PRIVATE trivane_core benchmark::benchmark benchmark::benchmark_main)
    endforeach()
    file(GLOB BENCH_HOOKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cmake)
    foreach(hook ${BENCH_HOOKS})
        include(${hook})
    endforeach()
endif()
