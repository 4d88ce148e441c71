// Benchmarks read the timeline's marks by name; only the latest of each is ever
// read, and the page's timeline keeps every mark for the page's whole life, so
// a mark replaces the one before it of the same name.

/** Marks `name` on the timeline in place of its last mark; a no-op where there is no timeline. */
export function markLatest(name: string): void {
  try {
    const timeline = globalThis.performance;
    timeline?.clearMarks?.(name);
    timeline?.mark?.(name);
  } catch {
    // No timeline here.
  }
}
