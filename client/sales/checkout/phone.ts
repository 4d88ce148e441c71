// Customer phone numbers as the backend accepts them: "08…", at least 10 digits.

export function normalizePhone(text: unknown): string {
  const digits = String(text ?? "").replace(/\D/g, "");
  return digits.startsWith("62") ? `0${digits.slice(2)}` : digits;
}

export function isValidPhone(text: unknown): boolean {
  return /^08\d{8,}$/.test(normalizePhone(text));
}
