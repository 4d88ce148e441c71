import { readRecord, readText } from "../core/records/read";

/** A write whose answer says `success` false is refused with its own text. */
export function refusal(answer: unknown, fallback: string): Error | null {
  const record = readRecord(answer);
  if (record.success !== false) return null;
  const text = [record.message, record.error].map((value) => readText(value).trim());
  return new Error(text.find((value) => value !== "") ?? fallback);
}
