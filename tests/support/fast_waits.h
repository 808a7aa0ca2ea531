// How much faster the suites that wait on a peer or a time-out run their waits (a fixture holds
// a platform::FastWaits of this factor), in each tree. A time-out that fires then costs a
// fraction of its length, and one that a peer must beat (an emulator's reply, another program
// letting go of a file) leaves that peer the same fraction of it on the wall clock: the factor
// must leave a sanitized process, on a machine busy with other builds and suites, ample time for
// it. The shortest such time-out in these suites is an emulated unit's 1 s reply time-out; it
// leaves 100 ms without a sanitizer, 200 ms under AddressSanitizer (about twice as slow) and
// 500 ms under ThreadSanitizer, where a peer answers five to fifteen times slower and 125 ms
// (a factor of 4 on 500 ms) was missed under load. A fired time-out still fires, in the same
// order against the others, so the suites that check one still check it.
#pragma once

#include "platform/wait_clock.h"

namespace testing_support {

#if defined(__SANITIZE_THREAD__)
#define VELMORA_FAST_WAITS_TSAN 1
#elif defined(__SANITIZE_ADDRESS__)
#define VELMORA_FAST_WAITS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_FAST_WAITS_TSAN 1
#elif __has_feature(address_sanitizer)
#define VELMORA_FAST_WAITS_ASAN 1
#endif
#endif

#if defined(VELMORA_FAST_WAITS_TSAN)
inline constexpr int kFastWaitFactor = 2;
#elif defined(VELMORA_FAST_WAITS_ASAN)
inline constexpr int kFastWaitFactor = 5;
#else
inline constexpr int kFastWaitFactor = 10;
#endif

#undef VELMORA_FAST_WAITS_TSAN
#undef VELMORA_FAST_WAITS_ASAN

} // namespace testing_support
