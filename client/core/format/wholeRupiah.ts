import { readOptionalNumber } from "../records/read";

/**
 * A backend amount as whole rupiah: a number or plain decimal text, rounded half
 * away from zero ("150000.5" → 150001, never the 1500005 that dropping the
 * point would give). Anything unreadable is `fallback`.
 */
export function wholeRupiah(value: unknown, fallback = 0): number {
  const number = readOptionalNumber(value);
  if (number === undefined) return fallback;
  const whole = Math.sign(number) * Math.round(Math.abs(number));
  return whole === 0 ? 0 : whole;
}

/** Like wholeRupiah, but undefined when nothing readable was sent. */
export function optionalWholeRupiah(value: unknown): number | undefined {
  return readOptionalNumber(value) === undefined ? undefined : wholeRupiah(value);
}
