// How values travel: form bodies, form-encoded and percent-encoded queries.

export type FieldValue = string | number | boolean | null | undefined;
export type Id = string | number;
export type Fields = Array<[string, FieldValue]>;

export const FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";
export const JSON_CONTENT_TYPE = "application/json";
export const LIVE_HEADERS = { "Cache-Control": "no-cache", Pragma: "no-cache" } as const;

/** Field and query values are text; absent values are empty text. */
export function fieldText(value: unknown): string {
  if (value === null || value === undefined) return "";
  return String(value);
}

/** Plain decimal for a computed sum, without binary floating-point noise (0.1 + 0.2 → "0.3"). */
export function sumText(value: number): string {
  return String(Number(value.toPrecision(15)));
}

/** Serialised like a form body: space as "+", "[" and "]" as %5B and %5D. */
export function formEncode(fields: Fields): string {
  return new URLSearchParams(fields.map(([name, value]) => [name, fieldText(value)])).toString();
}

/** URI-component rules: space as "%20". */
export function percentEncode(fields: Fields): string {
  return fields
    .map(([name, value]) => `${encodeURIComponent(name)}=${encodeURIComponent(fieldText(value))}`)
    .join("&");
}

export function withQuery(path: string, query: string): string {
  return query === "" ? path : `${path}?${query}`;
}

/** True for a value that was given (not absent and not empty text). */
export function isGiven(value: FieldValue): boolean {
  return value !== null && value !== undefined && value !== "";
}

/** Fields listed only when given. */
export function optionalFields(fields: Fields): Fields {
  return fields.filter(([, value]) => isGiven(value));
}

/** Text form fields in their order, for a multipart upload. */
export function fieldMap(fields: Fields): Record<string, string> {
  const map: Record<string, string> = {};
  for (const [name, value] of fields) map[name] = fieldText(value);
  return map;
}
