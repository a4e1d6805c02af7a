#pragma once
// C++20 coroutines under one name. The web toolchain's standard library predates <coroutine> and keeps
// the same types in <experimental/coroutine>; the compiler finds them there, and code says std::.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
