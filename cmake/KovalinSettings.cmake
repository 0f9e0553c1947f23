# Build settings are checked when the project is configured, so that a build never compiles in an
# address or identifier the program could not use.

function(kovalin_check_service_url url)
  # scheme "://" host [":" port] ["/" ...] with no userinfo, no spaces and no fragment.
  if(NOT url MATCHES "^https?://([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?(/[^ #]*)?$")
    message(FATAL_ERROR
      "KOVALIN_SERVICE_URL must be an absolute http(s) URL with a host, got \"${url}\"")
  endif()
  set(port "${CMAKE_MATCH_2}")
  if(url MATCHES "^https?://[^/]*\\.\\.|^https?://\\.")
    message(FATAL_ERROR "KOVALIN_SERVICE_URL has an empty host label: \"${url}\"")
  endif()
  if(port)
    string(SUBSTRING "${port}" 1 -1 port)
    if(port GREATER 65535)
      message(FATAL_ERROR "KOVALIN_SERVICE_URL has a port above 65535: \"${url}\"")
    endif()
  endif()
endfunction()

function(kovalin_check_identifier identifier)
  if(NOT identifier MATCHES "^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
    message(FATAL_ERROR
      "KOVALIN_APP_IDENTIFIER must be a reverse-domain name such as app.kovalin.desktop, "
      "got \"${identifier}\"")
  endif()
endfunction()

# Adds a Kovalin program built with its own service address and identifier.
function(kovalin_add_program target service_url identifier)
  kovalin_check_service_url("${service_url}")
  kovalin_check_identifier("${identifier}")
  set(KOVALIN_SETTING_SERVICE_URL "${service_url}")
  set(KOVALIN_SETTING_IDENTIFIER "${identifier}")
  set(settings "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_settings.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/src/app/build_settings.cpp.in" "${settings}" @ONLY)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/src/app/main.cpp" "${settings}")
  target_link_libraries(${target} PRIVATE kovalin_core kovalin_platform kovalin_warnings)
endfunction()
