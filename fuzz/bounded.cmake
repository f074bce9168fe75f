# One fuzz target for a bounded number of runs from fresh seeds and the kept crash inputs,
# with a fixed seed so that a run can be repeated; a crashing input goes to ARTIFACTS.
#   cmake -DTARGET=... -DRUNS=... -DCORPUS=... -DREGRESSIONS=... -DARTIFACTS=... -P bounded.cmake
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${ARTIFACTS})
execute_process(COMMAND ${TARGET} --seeds=${CORPUS} COMMAND_ERROR_IS_FATAL ANY)
set(inputs ${CORPUS})
if(IS_DIRECTORY ${REGRESSIONS})
    list(APPEND inputs ${REGRESSIONS})
endif()
execute_process(COMMAND ${TARGET} -runs=${RUNS} -seed=1 -timeout=60 -print_final_stats=1
                        -artifact_prefix=${ARTIFACTS}/ ${inputs}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} failed (${status}); the input is in ${ARTIFACTS}")
endif()
