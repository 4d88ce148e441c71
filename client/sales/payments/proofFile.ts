import type { PaymentAttachment } from "../../core/api/attachments";

// A proof image picked by the cashier, read in the form the backend upload takes.

export const PROOF_MAX_BYTES = 5 * 1024 * 1024;

export type ProofRefusal = "too-large" | "not-image";

/** Why a picked file may not be a proof, or null when it may be read. */
export function proofRefusal(file: { size: number; type: string }): ProofRefusal | null {
  if (file.size > PROOF_MAX_BYTES) return "too-large";
  if (!file.type.startsWith("image/")) return "not-image";
  return null;
}

export type ProofReading =
  { ok: true; attachment: PaymentAttachment } | { ok: false; reason: ProofRefusal | "unreadable" };

/** Reads a picked file as a data URL and keeps the base64 part after its first comma. */
export function readProofFile(file: File): Promise<ProofReading> {
  const refusal = proofRefusal(file);
  if (refusal) return Promise.resolve({ ok: false, reason: refusal });
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onerror = () => resolve({ ok: false, reason: "unreadable" });
    reader.onload = () => {
      const url = typeof reader.result === "string" ? reader.result : "";
      const comma = url.indexOf(",");
      if (comma < 0) {
        resolve({ ok: false, reason: "unreadable" });
        return;
      }
      resolve({
        ok: true,
        attachment: {
          name: file.name,
          mime: file.type || "image/jpeg",
          dataBase64: url.slice(comma + 1),
        },
      });
    };
    reader.readAsDataURL(file);
  });
}
