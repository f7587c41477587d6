# Turns config/settings.json into the generated header QVBuildSettings.h, which the app
# and qv-server both include: keys, salts, client ids and base addresses are build
# settings, never literals in the logic.
set(QV_SETTINGS_FILE ${PROJECT_SOURCE_DIR}/config/settings.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_SETTINGS_FILE})
file(READ ${QV_SETTINGS_FILE} QV_SETTINGS_JSON)

function(qv_cstring out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(qv_setting out)
  string(JSON value GET "${QV_SETTINGS_JSON}" ${ARGN})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(lines "#pragma once\n// Generated from config/settings.json when the build is configured. Do not edit.\n\n")

macro(qv_emit_string name)
  qv_setting(_v ${ARGN})
  qv_cstring(_q "${_v}")
  string(APPEND lines "inline constexpr const char ${name}[] = ${_q};\n")
endmacro()

string(APPEND lines "// App identity\n")
qv_emit_string(KQVBundleIdentifier app bundleIdentifier)
qv_emit_string(KQVShortVersion app shortVersion)
qv_emit_string(KQVBuildVersion app buildVersion)
qv_emit_string(KQVExecutableName app executableName)
qv_emit_string(KQVDisplayName app displayName)
qv_setting(_edition edition)
string(APPEND lines "inline constexpr long KQVBuildEdition = ${_edition};\n\n")

string(APPEND lines "// Ciphers and signs\n")
qv_emit_string(KQVBodyAESKey crypto bodyKey)
qv_emit_string(KQVBodyAESIV crypto bodyIV)
qv_emit_string(KQVUserInfoFileKey crypto sessionFileKey)
qv_emit_string(KQVLocalCacheFileKey crypto replyCacheKey)
qv_emit_string(KQVAppSignSalt crypto requestSignSalt)
qv_emit_string(KQVAppJSSalt crypto webScriptSalt)
qv_emit_string(KQVPartnerCode partnerCode)
qv_emit_string(KQVCurrentProductProjectId currentProductProjectId)
qv_emit_string(KQVCustomerServiceHotline hotline)
qv_emit_string(KQVWeChatAccountId weChatAccountId)
string(APPEND lines "\n// App shell: customer-service chat organisation, deep-link domain, advert links\n")
qv_emit_string(KQVChatDomain customerServiceChat domain)
qv_emit_string(KQVChatAppKey customerServiceChat appKey)
qv_emit_string(KQVChatAppId customerServiceChat appId)
qv_emit_string(KQVDeepLinkDomain deepLinkDomain)
# qv-server's keys (the seal key, the lookup key, the face vendor's verdict key) are the
# installation's, never settings: server/ServerSecrets.h.
qv_emit_string(KQVSinaRedirectUri sinaRedirectUri)
qv_emit_string(KQVAppleAdvertOwnSitePath appleAdvertLinks ownSitePath)
qv_emit_string(KQVAppleAdvertCinemaGuideURL appleAdvertLinks cinemaGuide)
string(APPEND lines "\n// The service's own web domains (pages that get the user's public parameters)\n")
qv_emit_string(KQVWebDomain1 webDomains 0)
qv_emit_string(KQVWebDomain2 webDomains 1)
qv_emit_string(KQVQQWebDomain qqWebDomain)
qv_emit_string(KQVPartnerWebDomain partnerWebDomain)
string(APPEND lines "\n// Base addresses of the server environments\n")
foreach(env Daily Test1 Test2 Test3 Test4 Online)
  qv_emit_string(KQVRootURL${env} environments ${env} api)
  qv_emit_string(KQVRootH5URL${env} environments ${env} h5)
endforeach()

set(QV_EDITION_STRING_FIELDS pushAppKey analyticsAppID analyticsCpaAppID apmAppKey buriedPointAppKey
    buriedPointSDKURL shareAppKey shareAppSecret weCahtAppId weCahtAppSecret tencentAppId
    tencentAppKey sinaAppKey sinaAppSecret appleID)
string(APPEND lines "\n// Client settings of each edition (1 test build, 2 default, 3 second edition)\n")
string(APPEND lines "struct QVEditionSettings {\n    bool apsForProduction;\n")
foreach(f IN LISTS QV_EDITION_STRING_FIELDS)
  string(APPEND lines "    const char* ${f};\n")
endforeach()
string(APPEND lines "};\n\n")
foreach(e 1 2 3)
  qv_setting(_aps editions ${e} apsForProduction)
  if(_aps)
    set(_aps true)
  else()
    set(_aps false)
  endif()
  string(APPEND lines "inline constexpr QVEditionSettings KQVEdition${e}Settings = {\n    ${_aps},\n")
  foreach(f IN LISTS QV_EDITION_STRING_FIELDS)
    qv_setting(_v editions ${e} ${f})
    qv_cstring(_q "${_v}")
    string(APPEND lines "    ${_q},  // ${f}\n")
  endforeach()
  string(APPEND lines "};\n")
endforeach()

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/QVBuildSettings.h CONTENT "${lines}" @ONLY)

# Turns config/error-codes.json into QVWireErrorCodes.h: the envelope error codes, one name
# each, for the app and qv-server alike.
set(QV_ERROR_CODES_FILE ${PROJECT_SOURCE_DIR}/config/error-codes.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_ERROR_CODES_FILE})
file(READ ${QV_ERROR_CODES_FILE} QV_ERROR_CODES_JSON)
string(JSON _count LENGTH "${QV_ERROR_CODES_JSON}" codes)
set(lines "#pragma once\n// Generated from config/error-codes.json when the build is configured. Do not edit.\n// Envelope error codes of the new protocol, shared by the app and qv-server.\n\n")
math(EXPR _last "${_count} - 1")
foreach(i RANGE ${_last})
  string(JSON _name GET "${QV_ERROR_CODES_JSON}" codes ${i} name)
  string(JSON _code GET "${QV_ERROR_CODES_JSON}" codes ${i} code)
  string(JSON _about GET "${QV_ERROR_CODES_JSON}" codes ${i} about)
  string(APPEND lines "// ${_about}\ninline constexpr long ${_name} = ${_code};\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/QVWireErrorCodes.h CONTENT "${lines}" @ONLY)

# Where the source tree and the build keep things (tools and tests only): the app bundle's
# resources are assembled in the build (cmake/QVPictures.cmake), the server's keys are read
# from the source tree.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/QVSourcePaths.h CONTENT
"#pragma once
// Generated when the build is configured: locations for the simulator, the stand-in server
// and tests. The app itself never reads these. The resources are the bundle the build
// assembles (app/Resources and the pictures drawn from tools/artwork/pictures.txt).
inline constexpr const char KQVSourceDir[] = \"${PROJECT_SOURCE_DIR}\";
inline constexpr const char KQVAppResourcesDir[] = \"${PROJECT_BINARY_DIR}/Resources\";
inline constexpr const char KQVServerKeysDir[] = \"${PROJECT_SOURCE_DIR}/server/keys\";
inline constexpr const char KQVServerPicturesDir[] = \"${PROJECT_BINARY_DIR}/ServerPictures\";
" @ONLY)
