# Holds the package that packaging_deb built in WORK_DIR to Debian's policy:
# lintian must report neither an error nor a warning. Where lintian is not
# installed the test is skipped, with the way to install it.

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed, so the package is not checked against Debian's policy "
          "(ZENTROVAR_CI=1 scripts/setup.sh installs it)")
  return()
endif()

file(GLOB debs ${WORK_DIR}/*.deb)
if(NOT debs)
  message(FATAL_ERROR "No package in ${WORK_DIR}: packaging_deb makes it")
endif()

# Informational tags and pedantic ones stay out: they are advice, not faults.
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --no-tag-display-limit ${debs}
  RESULT_VARIABLE result OUTPUT_VARIABLE tags ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR tags MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds fault with ${debs} (exit ${result}):\n${tags}${errors}")
endif()
