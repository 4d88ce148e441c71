/** Digits only, with a leading country code "62" turned into the local "0". */
export function normalizePhone(text: string): string {
  const digits = text.replace(/\D/g, "");
  return digits.startsWith("62") ? `0${digits.slice(2)}` : digits;
}

/** "08" and at least 8 more digits, after normalizing. */
export function isValidPhone(text: string): boolean {
  return /^08\d{8,}$/.test(normalizePhone(text));
}
