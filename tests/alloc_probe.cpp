/*
 * Replaces the global allocation operators with versions over malloc and free that count live
 * blocks and can make a chosen allocation throw. Plain, array and nothrow forms all end in the
 * same two functions, so they share one count and one countdown. One helper measures the
 * allocations of a load, the other runs a load with a given one failing; both disarm the countdown
 * before unloading.
 */
#include "alloc_probe.h"

#include <cstdlib>
#include <new>

#include "plugin/library.h"

namespace alloc_probe {

long long Live = 0;
long long FailCountdown = 0;

long long AllocationsOfALoad() {
    constexpr long long kFar = 1000000000;
    FailCountdown = kFar;
    wrenfold::Initialize();
    // Each allocation lowers the countdown by one: if it stands at 999999958, the load made 42.
    const long long allocations = kFar - FailCountdown;
    FailCountdown = 0;
    wrenfold::Finalize();
    return allocations;
}

bool LoadRaisesWhenAllocationFails(long long failing) {
    FailCountdown = failing;
    bool raised = false;
    try {
        wrenfold::Initialize();
    } catch (const std::bad_alloc&) {
        raised = true;
    }
    FailCountdown = 0;
    if (!raised) wrenfold::Finalize();
    return raised;
}

}  // namespace alloc_probe

namespace {
void* ProbedAllocate(std::size_t size) {
    // Armed with 3, the third allocation reaches 0 and throws; later ones pass, since 0 means off.
    if (alloc_probe::FailCountdown > 0 && --alloc_probe::FailCountdown == 0) throw std::bad_alloc();
    // malloc(0) may return null, which operator new must not.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    ++alloc_probe::Live;
    return block;
}
void ProbedFree(void* block) noexcept {
    if (block == nullptr) return;
    --alloc_probe::Live;
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return ProbedAllocate(size); }
void* operator new[](std::size_t size) { return ProbedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ProbedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { ProbedFree(block); }
void operator delete[](void* block) noexcept { ProbedFree(block); }
void operator delete(void* block, std::size_t) noexcept { ProbedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { ProbedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ProbedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ProbedFree(block); }
