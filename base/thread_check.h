#pragma once
// VYR_ASSERT_MAIN_THREAD(): in debug builds and in the sanitizer builds (which
// define VYR_THREAD_CHECKS), aborts when the function it stands in is entered
// on another thread than the main one, after printing the function and both
// threads. In other builds it compiles to nothing.
//
// The main thread is the thread that made the main loop (platform::main_loop);
// before any main loop was made, it is the process's initial thread, so that
// programs and tests that build a song or a stage without a loop on their
// first thread pass, and a worker doing it still does not.

namespace ns {

/// True on the main thread as the checks see it (above).
bool on_checked_main_thread() noexcept;

namespace detail {

/// Prints which function was called from which thread, then aborts.
[[noreturn]] void main_thread_violation(const char* function) noexcept;

} // namespace detail
} // namespace ns

#if !defined(NDEBUG) || defined(VYR_THREAD_CHECKS)
#define VYR_THREAD_CHECKS_ACTIVE 1
#define VYR_ASSERT_MAIN_THREAD()                                   \
    do                                                             \
    {                                                              \
        if (!::ns::on_checked_main_thread())                       \
            ::ns::detail::main_thread_violation(__PRETTY_FUNCTION__); \
    } while (false)
#else
#define VYR_THREAD_CHECKS_ACTIVE 0
#define VYR_ASSERT_MAIN_THREAD() \
    do                           \
    {                            \
    } while (false)
#endif
