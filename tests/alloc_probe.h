#pragma once

// Every allocation of the test program passes through alloc_probe.cpp,
// which replaces operator new and delete: a test can make the Nth
// allocation from now fail and count the blocks still held. Off unless a
// test arms it.

namespace alloc_probe {

extern long long Live;           // blocks from operator new not yet deleted
extern long long FailCountdown;  // > 0: the allocation that brings it to 0 fails

// How many allocations one whole Initialize makes, unloaded again after.
long long AllocationsOfALoad();
// Initialize with its `failing`-th allocation failing: true when it raised;
// otherwise it loaded and is unloaded again.
bool LoadRaisesWhenAllocationFails(long long failing);

}  // namespace alloc_probe
