#pragma once

namespace ruvel::heap {

// Caps glibc's heap arenas for the host. Every command runs on a worker thread
// of its own, and each new thread would get an arena of its own that keeps
// whatever it once held; two arenas serve a till's few requests at a time.
// Call first thing in main, before any thread starts.
void limit_heap_arenas();

// Hands the heap's free pages back to the system. A receipt's buffers are
// freed into whichever thread arena the day's requests and print jobs used,
// and glibc keeps them there; once a sale is printed they are dead weight.
void release_freed_heap();

}  // namespace ruvel::heap
