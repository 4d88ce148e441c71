// Features that keep per-session state (open dialogs, kept idempotency keys, a
// recalled open order) register here to be reset when the session changes.
const resetters = new Set<() => void>();

export function onSessionReset(reset: () => void): () => void {
  resetters.add(reset);
  return () => resetters.delete(reset);
}

export function runSessionResets(): void {
  for (const reset of resetters) reset();
}
