import { invoke } from "../../core/bridge";
import { withTimeout, type TimeLimit } from "../image";

/**
 * Hands a text receipt to the host, which sends it between ESC @ and a cut.
 * Fails with the host's text, or with the limit's message when it has not answered.
 */
export async function printText(printer: string, content: string, limit: TimeLimit): Promise<void> {
  const sent = invoke<unknown>("print_receipt", { printer, content });
  await withTimeout(sent, limit.ms, limit.message);
}
