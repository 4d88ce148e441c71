import { invoke } from "../../core/bridge";
import { markReceipt } from "./marks";
import { withTimeout, type TimeLimit } from "./withTimeout";

/**
 * Hands a PNG (base64, no prefix) to the host, which turns it into one raster job
 * and sends it. Fails with the host's own text, or with the limit's message when
 * the host has not answered in time (the job may still come out later).
 */
export async function printImage(
  printer: string,
  dataBase64: string,
  limit?: TimeLimit,
): Promise<void> {
  const sent = invoke("print_receipt_image", { printer, dataBase64 }).catch((reason: unknown) => {
    // The host's reason arrives as plain text; keep it as the failure's message.
    throw new Error(typeof reason === "string" ? reason : String(reason));
  });
  await (limit ? withTimeout(sent, limit.ms, limit.message) : sent);
  markReceipt("ruvel-receipt-sent");
}
