# Values of the build: every one of them reaches the code only through the
# generated header BuildSettings.h, never as a literal elsewhere.
set(MOYUN_GATEWAY_HOST "gateway.moyun.cn" CACHE STRING "Default gateway host name")
set(MOYUN_GATEWAY_ADDRESS "127.0.0.1" CACHE STRING "Gateway address used when the host name does not resolve")
set(MOYUN_GATEWAY_PORT "8000" CACHE STRING "Gateway TCP port")
set(MOYUN_DATABASE_PASSWORD "PLUMTREX" CACHE STRING "Key of MoYun.mdb")
set(MOYUN_CLIENT_CODE "MOYN100336" CACHE STRING "Client identification code: four letters and six digits")
set(MOYUN_PROBE_ACCOUNT "netprober" CACHE STRING "Account name of the network-settings connection test")
set(MOYUN_TIP_PAGE_URL "http://www.moyun.cn/tip.html" CACHE STRING "Service tip page shown on the main window")
set(MOYUN_MAKER_NAME "墨云软件工作室" CACHE STRING "Maker's name line of the About box")
set(MOYUN_SUPPORT_PHONE "400-800-6688" CACHE STRING "Support telephone number")
set(MOYUN_MAKER_WEB "http://www.moyun.cn" CACHE STRING "Maker's web address")
set(MOYUN_PUBLISHER_KEY "" CACHE STRING "Ed25519 public key (hex) that downloaded programs must be signed with")
set(MOYUN_INSTANCE_GUID "{42584570-39D6-4455-939A-00FF22D3CEE0}" CACHE STRING "Name of the single-instance guard")

configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
