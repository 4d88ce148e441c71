import { formatLocalDateTime, formatRupiah } from "../../core/format";
import type { QueuedSale, QueuedSaleState } from "./saleQueue";
import { OFFLINE_QUEUED_STATE, OFFLINE_REFUSED_STATE, OFFLINE_SENDING_STATE } from "./texts";

/** One line of "Antrian Offline". */
export interface QueueRow {
  id: number;
  provisionalNumber: string;
  soldAt: string;
  total: string;
  state: string;
  /** The shop's reason, for a refused sale. */
  message: string;
  /** "Kirim ulang" is offered: the shop refused it. */
  canResend: boolean;
}

const STATE_TEXT: Record<QueuedSaleState, string> = {
  queued: OFFLINE_QUEUED_STATE,
  sending: OFFLINE_SENDING_STATE,
  refused: OFFLINE_REFUSED_STATE,
  stored: "",
};

/** The cashier's unsent sales as the list shows them, in order of taking. */
export function queueRows(sales: readonly QueuedSale[]): QueueRow[] {
  return sales
    .filter((sale) => sale.state !== "stored")
    .map((sale) => ({
      id: sale.id,
      provisionalNumber: sale.provisionalNumber,
      soldAt: formatLocalDateTime(new Date(sale.soldAt)),
      total: formatRupiah(sale.total),
      state: STATE_TEXT[sale.state],
      message: sale.state === "refused" ? sale.message : "",
      canResend: sale.state === "refused",
    }));
}
