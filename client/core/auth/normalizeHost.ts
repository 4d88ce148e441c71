/** The typed shop address as a base URL: trimmed, no trailing "/", "https://" when no scheme. */
export function normalizeHost(typed: string): string {
  const host = typed.trim().replace(/\/+$/, "");
  if (host === "") return "";
  return /^https?:\/\//i.test(host) ? host : `https://${host}`;
}
