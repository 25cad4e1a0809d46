# Windows build: TrivaneTest.exe, linked statically so that it needs no MinGW DLL,
# and the Windows tests, each its own console executable run under Wine.
enable_language(RC)

add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)

# The Release build is the one handed to users: the same optimisation as the
# tested RelWithDebInfo build, without debug information, symbols stripped.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_link_options($<$<CONFIG:Release>:-s>)

# The program alone (for building and starting it) needs neither GoogleTest nor
# the test programs.
option(TRIVANE_WINDOWS_TESTS "Build the Windows tests" ON)

add_library(trivane_core STATIC ${CORE_SOURCES})
target_include_directories(trivane_core PUBLIC ${CMAKE_SOURCE_DIR})

# Binary resources (sounds, About pictures) are made by a script at build time.
set(GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/generated)
set(GENERATED_FILES
    ${GENERATED_RESOURCES}/saved.wav ${GENERATED_RESOURCES}/captured.wav ${GENERATED_RESOURCES}/countdown.wav
    ${GENERATED_RESOURCES}/aboutLogo.bmp ${GENERATED_RESOURCES}/aboutTitle.bmp)
find_program(PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_custom_command(
    OUTPUT ${GENERATED_FILES}
    COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/make-resources.py ${GENERATED_RESOURCES}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-resources.py
    COMMENT "Generating sounds and bitmaps")
add_custom_target(generated_resources DEPENDS ${GENERATED_FILES})

file(GLOB RC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc ${CMAKE_SOURCE_DIR}/resources/*.h)
add_library(trivane_resources OBJECT ${CMAKE_SOURCE_DIR}/resources/TrivaneTest.rc)
target_include_directories(trivane_resources PRIVATE ${CMAKE_SOURCE_DIR}/resources ${GENERATED_RESOURCES})
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/TrivaneTest.rc PROPERTIES OBJECT_DEPENDS "${RC_FILES};${GENERATED_FILES}")
add_dependencies(trivane_resources generated_resources)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/camera/win/*.cpp
    ${CMAKE_SOURCE_DIR}/imaging/win/*.cpp
    ${CMAKE_SOURCE_DIR}/workstation/win/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/workstation/win/winMain.cpp)
add_library(trivane_app STATIC ${APP_SOURCES})
target_include_directories(trivane_app PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(trivane_app PUBLIC -municode)
target_link_libraries(trivane_app PUBLIC trivane_core
    mfplat mf mfreadwrite mfuuid strmiids ksuser ksguid gdiplus wininet winmm bcrypt
    secur32 crypt32 ws2_32 comctl32 comdlg32 shlwapi shell32 version ole32 oleaut32 uuid
    gdi32 user32 advapi32 setupapi)

add_executable(TrivaneTest WIN32 ${CMAKE_SOURCE_DIR}/workstation/win/winMain.cpp $<TARGET_OBJECTS:trivane_resources>)
target_link_libraries(TrivaneTest PRIVATE trivane_app)
target_link_options(TrivaneTest PRIVATE -municode -mwindows)

if(NOT TRIVANE_WINDOWS_TESTS)
    return()
endif()

# GoogleTest from the sources of Debian's googletest package.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/support/*.cpp)
add_library(trivane_test_support STATIC ${SUPPORT_SOURCES})
target_link_libraries(trivane_test_support PUBLIC trivane_app gtest)
target_include_directories(trivane_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/windows/support)

# Creates the Wine prefix once before the tests run in parallel.
add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wineprefix TIMEOUT 300)

file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)
foreach(src ${WINDOWS_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(wt_${name} ${src} $<TARGET_OBJECTS:trivane_resources>)
    target_link_libraries(wt_${name} PRIVATE trivane_test_support gtest_main)
    gtest_discover_tests(wt_${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES FIXTURES_REQUIRED wineprefix TIMEOUT 180)
endforeach()

file(GLOB WINDOWS_TEST_HOOKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cmake)
foreach(hook ${WINDOWS_TEST_HOOKS})
    include(${hook})
endforeach()
