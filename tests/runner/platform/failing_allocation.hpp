#pragma once

// The allocations of abandonment_fault_tests, which replaces operator new:
// makes the calling thread's allocation after the next `allowed` ones fail
// once with std::bad_alloc; a negative `allowed` lifts the limit.
void fail_allocation_after(int allowed);
