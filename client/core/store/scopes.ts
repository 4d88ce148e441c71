/** Every local record of a shop is filed under this key. */
export function hostKey(host: string | null | undefined): string {
  return (host ?? "").trim().toLowerCase().replace(/\/+$/, "");
}

export function cartScope(host: string): string {
  return hostKey(host);
}

export function preferenceScope(host: string, userName: string | null | undefined): string {
  const user = (userName ?? "").trim().toLowerCase();
  return `${hostKey(host)}::${user === "" ? "default" : user}`;
}
