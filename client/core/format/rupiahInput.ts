import { groupThousands } from "./amount";

// Amount fields take digits only and show them grouped as the cashier types.

/** More digits than this would lose precision as a number (and no till sees such sums). */
export const MAX_AMOUNT_DIGITS = 15;

export interface RupiahInput {
  /** The amount typed; 0 for an empty field. */
  value: number;
  /** What the field shows: the grouped digits, "" for an empty field. */
  text: string;
}

export interface RupiahEdit extends RupiahInput {
  /** Where the caret belongs in `text`. */
  caret: number;
}

/** Every character of `text` that is a digit 0–9, in order. */
export function digitsOnly(text: string): string {
  return String(text ?? "").replace(/[^0-9]/g, "");
}

// Leading zeros go ("007" → "7", "000" → "0"), and so does anything past the cap.
function cleanDigits(digits: string): string {
  const trimmed = digits.replace(/^0+(?=\d)/, "");
  return trimmed.slice(0, MAX_AMOUNT_DIGITS);
}

function fromDigits(digits: string): RupiahInput {
  if (digits === "") return { value: 0, text: "" };
  return { value: Number(digits), text: groupThousands(digits) };
}

/** Reads whatever is in an amount field: "Rp 12.500" → 12500 shown as "12.500". */
export function parseRupiahInput(raw: string): RupiahInput {
  return fromDigits(cleanDigits(digitsOnly(raw)));
}

/** Position in `text` just after its `count`-th digit (0 → the start). */
function caretAfterDigits(text: string, count: number): number {
  if (count <= 0) return 0;
  let seen = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (/\d/.test(text[index]) && (seen += 1) === count) return index + 1;
  }
  return text.length;
}

/**
 * One edit of a grouped amount field. `oldText` is what the field showed, `newRaw`
 * what it holds after the keystroke and `caret` the caret in `newRaw`; the answer
 * is the regrouped text with the caret after the same digits it followed.
 *
 * Deleting only a "." would change nothing once regrouped, so the digit beside it
 * goes instead: the one before for Backspace, the one after when `inputType` is
 * "deleteContentForward" (the input event's type for the Delete key).
 */
export function editRupiahInput(
  oldText: string,
  newRaw: string,
  caret: number,
  inputType?: string,
): RupiahEdit {
  const raw = String(newRaw ?? "");
  const at = Math.max(0, Math.min(raw.length, Math.trunc(Number.isFinite(caret) ? caret : 0)));
  let digits = digitsOnly(raw);
  let before = digitsOnly(raw.slice(0, at)).length;

  const separatorDeleted = raw.length < oldText.length && digits === digitsOnly(oldText);
  if (separatorDeleted) {
    if (inputType === "deleteContentForward") {
      digits = digits.slice(0, before) + digits.slice(before + 1);
    } else if (before > 0) {
      digits = digits.slice(0, before - 1) + digits.slice(before);
      before -= 1;
    }
  }

  const stripped = digits.replace(/^0+(?=\d)/, "");
  // Leading zeros that go no longer count left of the caret; a lone "0" stays.
  before = Math.max(0, before - (digits.length - stripped.length));

  const overflow = stripped.length - MAX_AMOUNT_DIGITS;
  if (overflow > 0) {
    // Too long: the keystroke is refused and the caret stays where it was.
    const kept = parseRupiahInput(oldText);
    return { ...kept, caret: caretAfterDigits(kept.text, before - overflow) };
  }
  const input = fromDigits(stripped);
  return { ...input, caret: caretAfterDigits(input.text, before) };
}
