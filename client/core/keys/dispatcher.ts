import { readKeyPress, type KeyPress } from "./keyPress";

/**
 * What a matching rule does with the key besides acting:
 * "take" prevents the default and stops the key from reaching the focused element;
 * "prevent" only prevents the default (Escape still reaches a dialog's own handler);
 * "pass" leaves the key alone (the rule only ends the search).
 */
export type KeyEffect = "take" | "prevent" | "pass";

export interface KeyRule {
  /** Position in the table; rows are tried by step, rows of one step in the order added. */
  step: number;
  /** What the row does, as the table reads. */
  name: string;
  matches(press: KeyPress): boolean;
  act(press: KeyPress): void;
  effect: KeyEffect;
}

let table: KeyRule[] = [];

/** Adds rows to the one key table; returns a function that removes them again. */
export function addKeyRules(rules: readonly KeyRule[]): () => void {
  const added = [...rules];
  // A stable sort keeps rows of one step in the order their features added them.
  table = [...table, ...added].sort((a, b) => a.step - b.step);
  return () => {
    table = table.filter((rule) => !added.includes(rule));
  };
}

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

/** The one window key listener of the screen, in the capture phase; returns a stop function. */
export function installKeyDispatcher(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    dispatchKey(readKeyPress(event));
  };
  target.addEventListener("keydown", onKeyDown, true);
  return () => target.removeEventListener("keydown", onKeyDown, true);
}

/** For tests: an empty table. */
export function clearKeyTable(): void {
  table = [];
}
