// Counts the heap allocations of a test or benchmark program, to show that a
// steady frame makes none. Include it in exactly one source file of the program:
// it replaces the global operator new and delete, which then pair through
// malloc and free. Libraries with allocators of their own (Bullet, Detour) can
// route them through Allocate and Release to be counted too.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace sp::counting {

inline std::atomic<bool> enabled{true};        // off: allocations are not counted
inline std::atomic<long long> allocations{0};  // since the program started or the last reset

inline void* Allocate(std::size_t size) {
    if (enabled.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
// Out of line, so the compiler does not pair a new expression with this free.
[[gnu::noinline]] inline void Release(void* p) {
    std::free(p);
}

}  // namespace sp::counting

void* operator new(std::size_t size) {
    if (void* p = sp::counting::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = sp::counting::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return sp::counting::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return sp::counting::Allocate(size);
}
void operator delete(void* p) noexcept {
    sp::counting::Release(p);
}
void operator delete[](void* p) noexcept {
    sp::counting::Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    sp::counting::Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    sp::counting::Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    sp::counting::Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    sp::counting::Release(p);
}
