import type { Id } from "../../core/api/encodings";
import { readRecord, readText } from "../../core/records/read";
import { INVOICE_PREFIX, INVOICE_URL_MISSING, SHARE_FAILED } from "./texts";

export type ShareOutcome = "shared" | "cancelled" | "copied";

export interface ShareData {
  title: string;
  text: string;
  url: string;
}

export interface ShareDeps {
  /** The platform's share facility, when the web view offers one. */
  share(): ((data: ShareData) => Promise<void>) | null;
  writeClipboard(text: string): Promise<void>;
  /** The old copy command through a hidden field; false when it did not copy. */
  copyByCommand(text: string): boolean;
}

function copyThroughField(text: string): boolean {
  const field = document.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  field.style.position = "fixed";
  field.style.left = "-10000px";
  field.style.top = "0";
  document.body.appendChild(field);
  const active = document.activeElement as HTMLElement | null;
  try {
    field.select();
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    field.remove();
    active?.focus?.();
  }
}

export const shareDeps: ShareDeps = {
  share: () => {
    const nav = globalThis.navigator as Navigator | undefined;
    return nav && typeof nav.share === "function" ? (data) => nav.share(data) : null;
  },
  writeClipboard: async (text) => {
    const clipboard = globalThis.navigator?.clipboard;
    if (!clipboard?.writeText) throw new Error("clipboard unavailable");
    await clipboard.writeText(text);
  },
  copyByCommand: copyThroughField,
};

function isCancel(failure: unknown): boolean {
  return (
    typeof failure === "object" &&
    failure !== null &&
    (failure as { name?: unknown }).name === "AbortError"
  );
}

/**
 * The invoice link shared through the platform, else copied. A copy that the
 * clipboard and the copy command both refuse is a failure, never a success.
 */
export async function shareInvoiceLink(
  getInvoiceUrl: (id: Id) => Promise<unknown>,
  sale: { id: Id | null; reference_no: string },
  deps: ShareDeps,
): Promise<ShareOutcome> {
  if (sale.id === null) throw new Error(SHARE_FAILED);
  const answer = readRecord(await getInvoiceUrl(sale.id));
  const url = readText(answer.invoice_url).trim();
  if (url === "") throw new Error(INVOICE_URL_MISSING);
  const share = deps.share();
  if (share) {
    const title = `${INVOICE_PREFIX}${readText(answer.reference_no) || sale.reference_no}`;
    try {
      await share({ title, text: title, url });
      return "shared";
    } catch (failure) {
      if (isCancel(failure)) return "cancelled";
    }
  }
  try {
    await deps.writeClipboard(url);
  } catch {
    if (!deps.copyByCommand(url)) throw new Error(SHARE_FAILED);
  }
  return "copied";
}
