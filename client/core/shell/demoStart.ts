// `make run` hands a fresh profile the demo shop and its printer through the host (development
// builds only). What a profile has stored always wins; without these values nothing is filled.

export interface DemoStart {
  /** Shop address for an empty sign-in form; "" when none is given. */
  shop: string;
  /** Printer for a profile that never chose one; "" when none is given. */
  printer: string;
}

declare global {
  interface Window {
    ruvelDemoStart?: unknown;
  }
}

function text(record: Record<string, unknown>, key: string): string {
  const value = record[key];
  return typeof value === "string" ? value.trim() : "";
}

export function demoStart(): DemoStart {
  const given = typeof window === "undefined" ? undefined : window.ruvelDemoStart;
  if (given === null || typeof given !== "object") return { shop: "", printer: "" };
  const record = given as Record<string, unknown>;
  return { shop: text(record, "shop"), printer: text(record, "printer") };
}
