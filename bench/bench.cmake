# Links OpenCV into the frame-conversion benchmark for its comparison runs; the
# benchmark builds without them when OpenCV is not installed.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND AND TARGET bench_imagingFrame)
    target_include_directories(bench_imagingFrame SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(bench_imagingFrame PRIVATE ${OpenCV_LIBS})
    target_compile_definitions(bench_imagingFrame PRIVATE TRIVANE_BENCH_OPENCV)
endif()
