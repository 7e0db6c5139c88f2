// The global operator new and delete of a test program that watches its
// allocations: included once, in one source file of the program, after
// that file declares TestAllocate (answers the block or throws
// std::bad_alloc) and TestRelease (frees a block, or nothing for null).
#pragma once

#include <cstddef>
#include <new>

void* TestAllocate(std::size_t n);
void TestRelease(void* p) noexcept;

void* operator new(std::size_t n) { return TestAllocate(n); }
void* operator new[](std::size_t n) { return TestAllocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return TestAllocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { TestRelease(p); }
void operator delete[](void* p) noexcept { TestRelease(p); }
void operator delete(void* p, std::size_t) noexcept { TestRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { TestRelease(p); }
