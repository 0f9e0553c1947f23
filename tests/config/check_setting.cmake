# Runs one build-setting check: cmake -DKIND=url|identifier -DVALUE=... -P check_setting.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/KovalinSettings.cmake")
if(KIND STREQUAL "url")
  kovalin_check_service_url("${VALUE}")
else()
  kovalin_check_identifier("${VALUE}")
endif()
message(STATUS "accepted: ${VALUE}")
