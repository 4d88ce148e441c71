#include "heap/heap_release.hpp"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace ruvel::heap {

void limit_heap_arenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

void release_freed_heap() {
#if defined(__GLIBC__)
  // Every arena, not only this thread's: the sale's requests ran on other workers.
  malloc_trim(0);
#endif
}

}  // namespace ruvel::heap
