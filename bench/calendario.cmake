# The calendar benchmarks in orvesta_bench: they start a private Evolution Data Server themselves.
pkg_check_modules(EDS_BANCO REQUIRED IMPORTED_TARGET libecal-2.0 libedataserver-1.2)
target_sources(orvesta_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/calendario_bench.cc
                                     ${PROJECT_SOURCE_DIR}/tests/calendar/eds_privado.cc)
target_link_libraries(orvesta_bench PRIVATE orvesta_calendar PkgConfig::EDS_BANCO)
target_compile_definitions(orvesta_bench PRIVATE
  ORVESTA_SESION_EDS="${PROJECT_SOURCE_DIR}/tests/calendar/bus/sesion.conf")
