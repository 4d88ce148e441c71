import { readKeyPress, type KeyPress } from "./keyPress";

/**
 * What a matching rule does with the key besides acting:
 * "take" prevents the default and stops the key from reaching the focused element;
 * "prevent" only prevents the default (Escape still reaches a dialog's own handler);
 * "pass" leaves the key alone (the rule only ends the search).
 */
export type KeyEffect = "take" | "prevent" | "pass";

/** One row of a key table; where it stands in the table decides when it is tried. */
export interface KeyRule {
  /** What the row does, as the table reads. */
  name: string;
  matches(press: KeyPress): boolean;
  act(press: KeyPress): void;
  effect: KeyEffect;
}

let table: readonly KeyRule[] = [];

/** The rows the installed dispatcher reads, in the order it tries them. */
export function keyTable(): readonly KeyRule[] {
  return table;
}

/** Tries the rows in order; the first that matches acts and ends the handling. */
export function dispatchKey(press: KeyPress, rules: readonly KeyRule[] = table): KeyRule | null {
  for (const rule of rules) {
    if (!rule.matches(press)) continue;
    if (rule.effect !== "pass") press.event.preventDefault();
    if (rule.effect === "take") press.event.stopPropagation();
    rule.act(press);
    return rule;
  }
  return null;
}

/**
 * The one window key listener of the screen, in the capture phase, reading the
 * given table as it stands; returns a stop function.
 */
export function installKeyDispatcher(
  rules: readonly KeyRule[],
  target: Window = window,
): () => void {
  table = rules;
  const onKeyDown = (event: KeyboardEvent) => {
    dispatchKey(readKeyPress(event));
  };
  target.addEventListener("keydown", onKeyDown, true);
  return () => {
    target.removeEventListener("keydown", onKeyDown, true);
    if (table === rules) table = [];
  };
}
