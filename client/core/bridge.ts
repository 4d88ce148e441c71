// The road from the page to the native host. In host mode the host injects
// `window.ruvelHost` before any page script runs; in a plain browser it is absent.

export interface RuvelHost {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    ruvelHost?: RuvelHost;
  }
}

function hostObject(): RuvelHost | undefined {
  return typeof window === "undefined" ? undefined : window.ruvelHost;
}

export function isDesktopHost(): boolean {
  return typeof hostObject()?.invoke === "function";
}

// Failed native commands must arrive as plain text: the client shows an
// operation's own fallback text for anything that is not an Error object.
// WebKit turns a rejected reply into an Error, so unwrap it here.
export function rejectionText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) {
    return String((reason as { message: unknown }).message);
  }
  return String(reason);
}

export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const host = hostObject();
  if (!host) {
    throw `Perintah ${command} hanya tersedia di aplikasi desktop`;
  }
  try {
    return (await host.invoke(command, args)) as T;
  } catch (reason) {
    throw rejectionText(reason);
  }
}
