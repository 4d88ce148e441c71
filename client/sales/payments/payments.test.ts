// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { newPaymentEntry, type PaymentEntry } from "../../core/records/payment";
import {
  isMutationMissing,
  isProofMissing as checkoutProofMissing,
  proofRefusalText,
} from "../checkout/paymentModel";
import { decodePaymentForm } from "../laterPayments/paymentForm";
import { proofProblemText } from "../laterPayments/texts";
import { testListedSale } from "../laterPayments/testSale";
import { needsTransferCheck, paymentProblem, type PaymentProblem } from "./paymentRules";
import { PROOF_MAX_BYTES, readProofFile } from "./proofFile";
import {
  dropReservation,
  KEEP_STALE_RESERVATION,
  runTransferCheck,
  transferCheckRequest,
  type StaleReservation,
} from "./transferCheck";

const PROOF = { name: "a.png", mime: "image/png", dataBase64: "AA==" };

interface Payment {
  method: string;
  amount: number;
  proof?: boolean;
  token?: string;
  bypass?: boolean;
  reason?: string;
}

/** The payment as a checkout row. */
function checkoutRow(payment: Payment): PaymentEntry {
  return {
    ...newPaymentEntry(payment.method, payment.amount),
    attachment: payment.proof ? PROOF : null,
    mutationToken: payment.token ?? "",
    mutationBypass: payment.bypass ?? false,
    mutationBypassReason: payment.reason ?? "",
  };
}

/** The problem a later payment meets, with the form's settings as the backend sends them. */
function laterProblem(bankMutation: unknown, payment: Payment): PaymentProblem | null {
  const form = decodePaymentForm({ bank_mutation: bankMutation }, testListedSale);
  return paymentProblem(form.bankMutation, {
    method: payment.method,
    amount: payment.amount,
    hasProof: payment.proof ?? false,
    token: payment.token ?? "",
    bypass: payment.bypass ?? false,
    bypassReason: payment.reason ?? "",
  });
}

function laterNeedsCheck(bankMutation: unknown, payment: Payment): boolean {
  const form = decodePaymentForm({ bank_mutation: bankMutation }, testListedSale);
  return needsTransferCheck(form.bankMutation, payment.method, payment.amount);
}

const bca = { enabled: true, banks: ["bca"], can_bypass: true };
const twoBanks = { enabled: true, banks: ["bca", "mandiri"], can_bypass: false };

type Transfer = "transfer-unverified" | "bypass-reason-missing" | null;

describe("a payment's rules, at checkout and for a later payment", () => {
  it.each<[string, unknown, Payment, boolean, Transfer, boolean]>([
    // [case, bank-check settings, payment, needs a check, its check's problem, proof missing]
    [
      "an unverified bank transfer",
      bca,
      { method: "BCA", amount: 10000 },
      true,
      "transfer-unverified",
      true,
    ],
    [
      "a verified one",
      bca,
      { method: "BCA", amount: 10000, proof: true, token: "t" },
      true,
      null,
      false,
    ],
    [
      "a verified one still needs its proof",
      bca,
      { method: "BCA", amount: 10000, token: "t" },
      true,
      null,
      true,
    ],
    [
      "bypassed with a blank reason",
      bca,
      { method: "bca", amount: 10000, proof: true, bypass: true, reason: "  " },
      true,
      "bypass-reason-missing",
      false,
    ],
    [
      "bypassed with a reason",
      bca,
      { method: "BCA", amount: 10000, proof: true, bypass: true, reason: "offline" },
      true,
      null,
      false,
    ],
    [
      "one of several banks",
      twoBanks,
      { method: "BCA", amount: 5000, proof: true },
      true,
      "transfer-unverified",
      false,
    ],
    [
      "another of them",
      twoBanks,
      { method: "Mandiri", amount: 5000, proof: true },
      true,
      "transfer-unverified",
      false,
    ],
    ["cash beside checked banks", twoBanks, { method: "cash", amount: 5000 }, false, null, false],
    ["a bank transfer of nothing", bca, { method: "BCA", amount: 0 }, false, null, false],
    ["a bank that is not checked", bca, { method: "MANDIRI", amount: 10000 }, false, null, true],
    [
      "a bank while the check is off",
      { ...bca, enabled: false },
      { method: "BCA", amount: 10000 },
      false,
      null,
      true,
    ],
    [
      "no settings at all",
      undefined,
      { method: "BCA", amount: 10000, proof: true },
      false,
      null,
      false,
    ],
    ["a non-cash payment of nothing", bca, { method: "TRANSFER", amount: 0 }, false, null, false],
    [
      "a non-cash payment with its proof",
      bca,
      { method: "TRANSFER", amount: 10000, proof: true },
      false,
      null,
      false,
    ],
    [
      "cash, in any case, needs no proof",
      bca,
      { method: "Cash", amount: 10000 },
      false,
      null,
      false,
    ],
  ])("%s", (_case, settings, payment, check, transfer, proofMissing) => {
    // A later payment stops at the first problem: its check, then its proof.
    expect(laterNeedsCheck(settings, payment)).toBe(check);
    expect(laterProblem(settings, payment)).toBe(
      transfer ?? (proofMissing ? "proof-missing" : null),
    );
    // Checkout tells each for its readiness.
    const row = checkoutRow(payment);
    const config = settings as Parameters<typeof isMutationMissing>[1];
    expect(needsTransferCheck(config, row.method, row.amount)).toBe(check);
    expect(isMutationMissing([row], config)).toBe(transfer !== null);
    expect(checkoutProofMissing([row])).toBe(proofMissing);
  });

  it("a checkout row beside an unverified or unproven one does not cover it", () => {
    const rows = [
      checkoutRow({ method: "CASH", amount: 50000 }),
      checkoutRow({ method: "BCA", amount: 10000 }),
    ];
    expect(isMutationMissing(rows, bca)).toBe(true);
    expect(checkoutProofMissing(rows)).toBe(true);
  });
});

describe("a proof file", () => {
  const file = (size: number, type: string) =>
    new File([new Uint8Array(size)], "bukti.png", { type });

  it.each([
    // [bytes, type, checkout's refusal, later payment's refusal]
    [PROOF_MAX_BYTES, "image/png", null, null],
    [5242880, "image/jpeg", null, null],
    [
      5242881,
      "image/jpeg",
      "Bukti pembayaran maksimal 5 MB.",
      "Bukti harus berupa gambar maksimal 5 MB.",
    ],
    [
      1000,
      "application/pdf",
      "Bukti pembayaran harus berupa gambar.",
      "Bukti harus berupa gambar maksimal 5 MB.",
    ],
    [1000, "", "Bukti pembayaran harus berupa gambar.", "Bukti harus berupa gambar maksimal 5 MB."],
  ])("%d bytes of %j: %j / %j", async (size, type, atCheckout, later) => {
    const read = await readProofFile(file(size, type));
    expect(read.ok ? null : proofRefusalText(read.reason)).toBe(atCheckout);
    expect(read.ok ? null : proofProblemText(read.reason)).toBe(later);
  });

  it("is read as the base64 after the data URL's comma, with its name and type", async () => {
    const read = await readProofFile(new File(["hi"], "bukti.jpg", { type: "image/jpeg" }));
    expect(read).toEqual({
      ok: true,
      attachment: { name: "bukti.jpg", mime: "image/jpeg", dataBase64: "aGk=" },
    });
  });
});

describe("the transfer check", () => {
  it.each([
    ["a blank sender", { method: "BCA", amount: 1000, senderName: "  ", date: "2026-12-14" }, null],
    ["no amount", { method: "BCA", amount: 0, senderName: "budi", date: "2026-12-14" }, null],
    ["no date", { method: "BCA", amount: 1000, senderName: "budi", date: "" }, null],
    [
      "everything, the sender trimmed",
      { method: "BCA", amount: 1000, senderName: " budi ", date: "2026-12-14" },
      { bank: "BCA", amount: 1000, senderName: "budi", date: "2026-12-14" },
    ],
  ])("is asked with %s", (_case, fields, request) => {
    expect(transferCheckRequest(fields)).toEqual(request);
  });

  const releasing = (released: string[]): StaleReservation => ({
    kind: "release",
    release: (token) => released.push(token),
  });

  it.each([
    // [case, answer (or a thrown failure), still current, releases stale ones, outcome, released]
    [
      "found",
      { verification_token: "tok", message: "Cocok" },
      true,
      true,
      { outcome: "verified", token: "tok", notice: "Cocok" },
      [],
    ],
    [
      "found without a message",
      { verification_token: "tok" },
      true,
      false,
      { outcome: "verified", token: "tok", notice: "Mutasi ditemukan dan direservasi." },
      [],
    ],
    [
      "refused",
      { success: false, message: "Tidak ada" },
      true,
      true,
      { outcome: "not-found", notice: "Tidak ada" },
      [],
    ],
    [
      "failed without a text",
      new Error(""),
      true,
      true,
      { outcome: "not-found", notice: "Mutasi belum ditemukan." },
      [],
    ],
    [
      "found for a later payment that changed since",
      { verification_token: "late" },
      false,
      true,
      { outcome: "stale" },
      ["late"],
    ],
    [
      "found for a checkout row that changed since",
      { verification_token: "late" },
      false,
      false,
      { outcome: "stale" },
      [],
    ],
    ["failed after the payment changed", new Error("x"), false, true, { outcome: "stale" }, []],
  ])("%s", async (_case, answer, current, releases, outcome, released) => {
    const sent: string[] = [];
    const result = await runTransferCheck(
      () => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)),
      () => current,
      releases ? releasing(sent) : KEEP_STALE_RESERVATION,
    );
    expect(result).toEqual(outcome);
    expect(sent).toEqual(released);
  });

  it.each([
    ["a later payment gives a held reservation back", "tok", true, ["tok"]],
    ["checkout only drops the token", "tok", false, []],
    ["nothing is sent without a token", "", true, []],
  ])("on an edit, %s", (_case, token, releases, released) => {
    const sent: string[] = [];
    expect(dropReservation(token, releases ? releasing(sent) : KEEP_STALE_RESERVATION)).toBe("");
    expect(sent).toEqual(released);
  });
});
