// Amounts on screen and on receipts: Indonesian grouping ("." between thousands,
// "," before decimals), written by hand so that the output never depends on which
// locale data the web view or the test runtime happens to carry.

/** Groups a run of digits by thousands: "1234567" → "1.234.567". */
export function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

// Half away from zero, as the platform's number formatting rounds.
function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value));
}

function integerDigits(whole: number): string {
  // BigInt keeps every digit of large values, where String() would switch to "1e+21".
  return BigInt(whole).toString();
}

/**
 * A whole-rupiah amount: rounded to a whole number, "." between thousands and "-"
 * before negatives (12500 → "12.500", -1500.5 → "-1.501"). A value that is not a
 * finite number shows as "0", and so does a value that rounds to zero.
 */
export function formatAmount(value: number): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "0";
  const whole = roundHalfAway(value);
  if (whole === 0) return "0";
  const text = groupThousands(integerDigits(Math.abs(whole)));
  return whole < 0 ? `-${text}` : text;
}

/**
 * A number with at most `maxFractionDigits` decimals in Indonesian form
 * (1234.5 → "1.234,5"), trailing zeros dropped; for quantities that may be fractional.
 */
export function formatDecimal(value: number, maxFractionDigits = 2): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "0";
  const places = Math.max(0, Math.min(20, Math.trunc(maxFractionDigits)));
  const magnitude = Math.abs(value);
  // toFixed switches to exponent form from 1e21; such values have no decimals worth showing.
  if (places === 0 || magnitude >= 1e21) return formatAmount(value);
  const [whole, fraction = ""] = magnitude.toFixed(places).split(".");
  const decimals = fraction.replace(/0+$/, "");
  if (/^0*$/.test(whole) && decimals === "") return "0";
  const text = groupThousands(whole) + (decimals === "" ? "" : `,${decimals}`);
  return value < 0 ? `-${text}` : text;
}
