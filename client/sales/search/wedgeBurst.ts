// A keyboard-wedge scanner types a character every few milliseconds; people
// rarely type two keys closer than 50 ms apart.
const WEDGE_GAP_MS = 30;
const WEDGE_MIN_RUN = 4;

/** After a burst pauses this long, its search is sent (still shown only after the debounce). */
export const WEDGE_EARLY_MS = 30;

export interface WedgeBurst {
  /** The field's text changed; true while the change ends a scanner-fast run. */
  change(): boolean;
}

export function wedgeBurst(now: () => number = () => performance.now()): WedgeBurst {
  let last = Number.NEGATIVE_INFINITY;
  let run = 0;
  return {
    change() {
      const at = now();
      run = at - last <= WEDGE_GAP_MS ? run + 1 : 1;
      last = at;
      return run >= WEDGE_MIN_RUN;
    },
  };
}
