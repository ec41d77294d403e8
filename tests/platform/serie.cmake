# Read by ctest after the discovered tests. The tests that set the wall clock (to the time it
# already shows) run alone: every clock-set timer of the other tests' programs would fire.
foreach(prueba IN LISTS prueba_platform_TESTS)
  if(prueba MATCHES "^PuestaDeReloj\\.")
    set_tests_properties("${prueba}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
