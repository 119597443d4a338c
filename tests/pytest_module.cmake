# localip_test_results(RESULTS): the folder RESULTS where the tests write
# their results in JUnit form of their own, for the test command's summary,
# emptied at the start of each run of the tests that write there (a CTest
# fixture, localip_results, which those tests require): a test that dies
# before it writes leaves no results of an earlier run behind.
function(localip_test_results results)
  add_test(NAME results.clear COMMAND ${CMAKE_COMMAND} -E rm -rf ${results})
  set_tests_properties(results.clear PROPERTIES FIXTURES_SETUP localip_results)
endfunction()

# localip_pytest_module(NAME PYTHON MODULE RESULTS [LABEL...]): a CTest
# test NAME that runs the test module MODULE under pytest with PYTHON and
# writes its results in JUnit form to RESULTS/NAME.xml, with the CTest
# labels given (ctest -L, -LE). When every case of the module was skipped,
# CTest shows the test as skipped, by pytest's last line.
# The results' path is given from the test's working folder: pytest
# expands a '$' in it as the start of a variable's name.
function(localip_pytest_module name python module results)
  file(RELATIVE_PATH junit ${CMAKE_CURRENT_BINARY_DIR} ${results}/${name}.xml)
  add_test(NAME ${name} COMMAND ${python} -m pytest --junitxml=${junit} ${module})
  set_tests_properties(${name} PROPERTIES LABELS "${ARGN}" FIXTURES_REQUIRED localip_results
                       SKIP_REGULAR_EXPRESSION
                       "=+ [0-9]+ skipped(, [0-9]+ warnings?)? in [0-9.]+s =+")
endfunction()
