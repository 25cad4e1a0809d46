# The e-mail tests that talk to local SMTP relays on 127.0.0.1 (wt_mailRelay_test):
# a ctest fixture starts the relays of tests/windows/smtp_test_relay.py, with
# certificates made for the run, before those tests and stops them after.
set(MAIL_RELAY_DIR ${CMAKE_BINARY_DIR}/mailRelay)
find_program(MAIL_RELAY_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(MAIL_RELAY_SCRIPT ${CMAKE_SOURCE_DIR}/tests/windows/smtp_test_relay.py)

add_test(NAME mail_relay_start COMMAND ${MAIL_RELAY_PYTHON} ${MAIL_RELAY_SCRIPT} start ${MAIL_RELAY_DIR})
set_tests_properties(mail_relay_start PROPERTIES FIXTURES_SETUP mailrelay TIMEOUT 120)
add_test(NAME mail_relay_stop COMMAND ${MAIL_RELAY_PYTHON} ${MAIL_RELAY_SCRIPT} stop ${MAIL_RELAY_DIR})
set_tests_properties(mail_relay_stop PROPERTIES FIXTURES_CLEANUP mailrelay TIMEOUT 60)

# The relay tests are discovered only when ctest runs, so they are tied to the
# fixture by a script that ctest reads after the discovery's own.
if(TARGET wt_mailRelay_test)
    set(MAIL_RELAY_CTEST ${CMAKE_BINARY_DIR}/mailRelayFixture.cmake)
    file(WRITE ${MAIL_RELAY_CTEST}
        "if(wt_mailRelay_test_TESTS)\n"
        "    set_tests_properties(\${wt_mailRelay_test_TESTS} PROPERTIES\n"
        "        FIXTURES_REQUIRED \"wineprefix;mailrelay\"\n"
        "        ENVIRONMENT \"TRIVANE_MAIL_RELAY_DIR=${MAIL_RELAY_DIR}\"\n"
        "        TIMEOUT 180)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${MAIL_RELAY_CTEST})
endif()
