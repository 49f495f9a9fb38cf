# Settings of the build: hosts, salt words, reply tokens and separators.
# Both the client and the reference back end include the generated header,
# so a deployment changes them here (or with -D on the cmake command line) only.

# Hosts: host name with an optional colon and port, no scheme or path.
set(VOLTARI_CHECK_HOST "127.0.0.1:8000" CACHE STRING "Host asked first for node information")
set(VOLTARI_FALLBACK_HOST "127.0.0.1:7000" CACHE STRING "Fallback service host for node information")
set(VOLTARI_ACCOUNT_HOST "127.0.0.1" CACHE STRING "Account host (port 8000 is appended)")
set(VOLTARI_BANNER_HOST "127.0.0.1" CACHE STRING "Login banner host (port 8000 is appended)")
set(VOLTARI_LOGIN_LINKS_HOST "127.0.0.1" CACHE STRING "Login window links host (port 8000 is appended)")
set(VOLTARI_ACCOUNT_QUERY_HOST "127.0.0.1:8000" CACHE STRING "Account query pages host")
set(VOLTARI_HELP_HOST "127.0.0.1:8000" CACHE STRING "Help pages host")
set(VOLTARI_VENDOR_URL "http://127.0.0.1:8000/qxclient25/top.htm" CACHE STRING "Vendor web site")
set(VOLTARI_SERVICE_CHAT_URL "http://127.0.0.1:8000/kvclient162/user.htm" CACHE STRING "Customer service chat link")

# Salt words and check-code constant; they must match the back end.
set(VOLTARI_USER_SALT "kvqa" CACHE STRING "User name salt word: 4 lower-case letters")
set(VOLTARI_PASS_SALT "mzrte" CACHE STRING "Password salt word: 5 lower-case letters")
set(VOLTARI_CHECK_SALT_A "hqlbnsc" CACHE STRING "First check-code salt word: 7 lower-case letters")
set(VOLTARI_CHECK_SALT_B "wpodyrf" CACHE STRING "Second check-code salt word: 7 lower-case letters")
set(VOLTARI_CHECK_CONSTANT "417" CACHE STRING "Dial check-code constant: 3 decimal digits")

# Reply tokens and separators of the credential and status exchanges.
set(VOLTARI_ACCOUNT_TOKEN "vpb1txt2rsb7reommwlmqp9fynknniev" CACHE STRING "Reply token T: dial with the account's own credentials")
set(VOLTARI_SPLIT_ISSUED "28d47475f4c036d8f953f2808b06d657" CACHE STRING "Separator S1 of issued credentials")
set(VOLTARI_SPLIT_COMPOSITE "28d47475f4c036d8f953f2808b06d650" CACHE STRING "Separator S2 of composite user names")
set(VOLTARI_OVERLIMIT_TOKEN "7ac7315f63c0adab84bc6dc3d02932fd" CACHE STRING "Status reply: too many sessions")

# Port of the reference back end's line servers, and where the line-server dialler dials.
# Above 1023, so the back end needs no root to listen on it.
set(VOLTARI_LINE_PORT "17230" CACHE STRING "TCP port of the line servers")

# Code page of every reply body.
set(VOLTARI_REPLY_CODEPAGE "GBK" CACHE STRING "Code page the back end answers in")

function(voltari_check_setting name regex)
  if(NOT "${${name}}" MATCHES "${regex}")
    message(FATAL_ERROR "${name} = '${${name}}' does not match ${regex}")
  endif()
endfunction()
voltari_check_setting(VOLTARI_USER_SALT "^[a-z][a-z][a-z][a-z]$")
voltari_check_setting(VOLTARI_PASS_SALT "^[a-z][a-z][a-z][a-z][a-z]$")
voltari_check_setting(VOLTARI_CHECK_SALT_A "^[a-z][a-z][a-z][a-z][a-z][a-z][a-z]$")
voltari_check_setting(VOLTARI_CHECK_SALT_B "^[a-z][a-z][a-z][a-z][a-z][a-z][a-z]$")
voltari_check_setting(VOLTARI_CHECK_CONSTANT "^[0-9][0-9][0-9]$")
voltari_check_setting(VOLTARI_LINE_PORT "^[1-9][0-9]*$")
if(VOLTARI_LINE_PORT GREATER 65535)
  message(FATAL_ERROR "VOLTARI_LINE_PORT must be a port number up to 65535")
endif()
voltari_check_setting(VOLTARI_ACCOUNT_TOKEN "^[a-z0-9]+$")
voltari_check_setting(VOLTARI_SPLIT_ISSUED "^[0-9a-f]+$")
voltari_check_setting(VOLTARI_SPLIT_COMPOSITE "^[0-9a-f]+$")
voltari_check_setting(VOLTARI_OVERLIMIT_TOKEN "^[0-9a-f]+$")
foreach(token VOLTARI_ACCOUNT_TOKEN VOLTARI_SPLIT_ISSUED VOLTARI_SPLIT_COMPOSITE VOLTARI_OVERLIMIT_TOKEN)
  string(LENGTH "${${token}}" len)
  if(NOT len EQUAL 32)
    message(FATAL_ERROR "${token} must be 32 characters long")
  endif()
endforeach()
string(SUBSTRING "${VOLTARI_SPLIT_ISSUED}" 0 31 s1_head)
string(SUBSTRING "${VOLTARI_SPLIT_COMPOSITE}" 0 31 s2_head)
if(NOT s1_head STREQUAL s2_head OR VOLTARI_SPLIT_ISSUED STREQUAL VOLTARI_SPLIT_COMPOSITE)
  message(FATAL_ERROR "VOLTARI_SPLIT_ISSUED and VOLTARI_SPLIT_COMPOSITE must differ in their last character only")
endif()

set(VOLTARI_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/buildsettings.h.in" "${VOLTARI_GENERATED_DIR}/buildsettings.h" @ONLY)

add_library(voltari_buildsettings INTERFACE)
target_include_directories(voltari_buildsettings INTERFACE "${VOLTARI_GENERATED_DIR}")
