# The protections that a Debian package gets from dpkg-buildflags
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all), and two that Debian 12's lacks
# (stack-clash protection and, on x86-64, CET), for every build of fl2,
# with g++ or clang++ alike. HACKING.md ("Hardening") says what
# hardening-check reports for each.
#
#   fl2_harden(TARGET)
#
# gives TARGET, when FL2_HARDENING is ON (the default):
#   - position-independent code, linked as a PIE;
#   - -fstack-protector-strong: a canary in each function with an array or
#     an address taken, checked before it returns;
#   - -fstack-clash-protection: a stack frame larger than a page is probed
#     page by page, so that it cannot jump over the guard page;
#   - on x86-64, -fcf-protection: ENDBR64 at each target of an indirect
#     branch, and the shadow stack marking;
#   - in optimised builds, _FORTIFY_SOURCE=2, as Debian 12 gives it
#     (FL2_FORTIFY_LEVEL): the C library's calls into buffers of known size
#     are checked. The answers are copied through a moving pointer, whose
#     bound no level can know. Left out when the compiler or the flags define
#     _FORTIFY_SOURCE already, and under AddressSanitizer, which checks these
#     calls itself;
#   - -Wformat -Werror=format-security;
#   - linked with -z relro and -z now: the relocations are done at start-up
#     and then made read-only.
# Each flag is probed first, so that a compiler without it (an older one, the
# cross compiler for another architecture) still builds fl2.
# -DFL2_HARDENING=OFF builds without them, to measure what they cost.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(FL2_HARDENING "Build fl2 with the hardening flags of a Debian package" ON)
set(FL2_FORTIFY_LEVEL 2 CACHE STRING "_FORTIFY_SOURCE level of the hardened build (1 to 3)")

function(fl2_harden target)
  if(NOT FL2_HARDENING)
    return()
  endif()

  check_pie_supported(OUTPUT_VARIABLE pie_problem LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
  else()
    message(WARNING "fl2 cannot be linked as a PIE: ${pie_problem}")
  endif()

  set(flags -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND flags -fcf-protection)
  endif()
  # -Werror=format-security is refused without -Wformat, which comes first.
  set(CMAKE_REQUIRED_FLAGS -Wformat)
  foreach(flag IN LISTS flags)
    string(MAKE_C_IDENTIFIER "FL2_CXX_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      target_compile_options(${target} PRIVATE ${flag})
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_FLAGS)

  foreach(flag relro now)
    string(MAKE_C_IDENTIFIER "FL2_LD_HAS_z_${flag}" have)
    check_linker_flag(CXX "LINKER:-z,${flag}" ${have})
    if(${have})
      target_link_options(${target} PRIVATE "LINKER:-z,${flag}")
    endif()
  endforeach()

  # _FORTIFY_SOURCE: only where the build optimises (glibc warns otherwise),
  # never over a definition the compiler or the flags make already.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(user_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error the compiler defines _FORTIFY_SOURCE
#endif
int main() { return 0; }
]] FL2_CXX_LEAVES_FORTIFY_UNDEFINED)
  if(user_flags MATCHES "_FORTIFY_SOURCE" OR NOT FL2_CXX_LEAVES_FORTIFY_UNDEFINED)
    return()
  endif()
  if(user_flags MATCHES "-fsanitize=([a-z,]*,)?address")
    return()
  endif()
  if(NOT FL2_FORTIFY_LEVEL MATCHES "^[123]$")
    message(FATAL_ERROR "FL2_FORTIFY_LEVEL must be 1, 2 or 3, not ${FL2_FORTIFY_LEVEL}")
  endif()
  target_compile_definitions(
    ${target}
    PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=${FL2_FORTIFY_LEVEL}>)
endfunction()
