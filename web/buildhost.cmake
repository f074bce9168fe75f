# Configures the host build when it is new, then brings TARGETS up to date there.
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_BUILD_TYPE=Release
                            -DBRAZZEL_TESTS=OFF -DBRAZZEL_BENCH=OFF
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot configure the host build in ${BINARY}")
    endif()
endif()
# As many jobs as cores, or as CMAKE_BUILD_PARALLEL_LEVEL says: a make that runs this does not
# hand its jobs on through cmake.
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${jobs} --target ${TARGETS}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot build ${TARGETS} in ${BINARY}")
endif()
