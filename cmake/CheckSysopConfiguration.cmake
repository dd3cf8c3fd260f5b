# A sysop's build configures as `make build` configures it (no developer options, standard output
# thrown away) on a machine that has the door's own needs and none of the tests': whatever it says
# on standard error is something a sysop would be asked to act on, and it must say nothing. The
# machine without libvterm is a pkg-config that finds ncursesw alone; the one without GoogleTest is
# a find_package told not to look.
# Run as: cmake -DSOURCE_DIR=<checkout> -DSCRATCH_DIR=<empty folder> -DNCURSESW_PC=<ncursesw.pc> -P CheckSysopConfiguration.cmake
foreach(needed SOURCE_DIR SCRATCH_DIR NCURSESW_PC)
  if(NOT ${needed})
    message(FATAL_ERROR "CheckSysopConfiguration: give -D${needed}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}/pkgconfig")
file(COPY "${NCURSESW_PC}" DESTINATION "${SCRATCH_DIR}/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${SCRATCH_DIR}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(failures "")
foreach(machine "without libvterm" "without GoogleTest")
  string(REPLACE " " "-" folder "${machine}")
  set(options -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if(machine STREQUAL "without GoogleTest")
    list(APPEND options -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}/${folder}" ${options}
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE warned)
  if(NOT status EQUAL 0)
    string(APPEND failures "\n${machine}: the configuration failed (${status}):\n${warned}")
  elseif(NOT warned STREQUAL "")
    string(APPEND failures "\n${machine}: a sysop's build says on standard error:\n${warned}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH_DIR}")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "A sysop's configuration says nothing to act on, without libvterm or without GoogleTest")
