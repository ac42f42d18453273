# Training run of the profile-guided Release build (cmake -P): the
# instrumented vork simulates the bundled example's stations and the
# benchmark's set of stations; the counts it leaves in PROFILE_DIR guide the
# optimisation of the real build. Old counts are removed first: they would
# add up.
#   -DTRAIN_BUILD=<instrumented build> -DPROFILE_DIR=<dir> -DEXAMPLE=<examples/run> -DSTAMP=<file>
file(REMOVE_RECURSE "${PROFILE_DIR}")
set(work "${TRAIN_BUILD}/training-run")
file(REMOVE_RECURSE "${work}")
file(COPY "${EXAMPLE}/" DESTINATION "${work}" PATTERN "*.OUT" EXCLUDE PATTERN "*.DLY" EXCLUDE
     PATTERN "*.ERR" EXCLUDE)
execute_process(COMMAND "${TRAIN_BUILD}/vork" WORKING_DIRECTORY "${work}" INPUT_FILE /dev/null
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profile training: vork failed on the bundled example (${status})")
endif()
# The benchmark's working directory goes under the build, not into /tmp.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${TRAIN_BUILD}"
                        "${TRAIN_BUILD}/vork-bench" --stations 20 --years 30 --repeat 1 --records 0
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profile training: vork-bench failed (${status})")
endif()
file(REMOVE_RECURSE "${work}")
file(TOUCH "${STAMP}")
