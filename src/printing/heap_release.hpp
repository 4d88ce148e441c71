#pragma once

namespace ruvel::printing {

// Hands the heap's free pages back to the system. A receipt's buffers are
// freed into whichever thread arena the day's requests and print jobs used,
// and glibc keeps them there; once a sale is printed they are dead weight.
void release_freed_heap();

}  // namespace ruvel::printing
