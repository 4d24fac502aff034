#pragma once

// Whether this build has AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, Clang
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
 #define PULSOTROPE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define PULSOTROPE_ADDRESS_SANITIZER 1
 #endif
#endif

#ifndef PULSOTROPE_ADDRESS_SANITIZER
 #define PULSOTROPE_ADDRESS_SANITIZER 0
#endif
