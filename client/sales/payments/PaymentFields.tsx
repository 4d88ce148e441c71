import type { ReactNode } from "react";
import { localDateString } from "../../core/format/dateTime";
import type { PaymentMethodOption } from "../../core/records/payment";
import { AmountInput } from "../../core/ui/AmountInput";
import { needsProof } from "./paymentRules";
import type { TransferFields } from "./transferCheck";

// A payment's own fields, shared by the checkout rows and the later-payment
// dialog: amount, method, the transfer check and the proof. The owner keeps the
// state and the rules; each dialog brings its own texts and field names.

export interface PaymentFieldTexts {
  amount: string;
  method: string;
  transferTitle: string;
  transferHint?: string;
  bypass: string;
  bypassReason: string;
  sender: string;
  /** Without it the date field has no label. */
  date?: string;
  checking: string;
  found: string;
  check: string;
  proof: {
    /** A heading above the picker; none for the checkout's button. */
    title?: string;
    attached(name: string): string;
    pick: string;
    remove?: string;
    hint?: string;
  };
}

export interface PaymentFieldNames {
  amount: string;
  method: string;
  proof: string;
  bypass?: string;
  bypassReason: string;
  check?: string;
}

export interface PaymentFieldsProps {
  texts: PaymentFieldTexts;
  names: PaymentFieldNames;
  /** The later-payment dialog lays the fields out as a card with labels over them. */
  card?: boolean;
  amount: number;
  onAmount(amount: number, text: string): void;
  amountAutofocus?: boolean;
  /** An amount of 0 shows as "0" (a later payment opens with its figure). */
  showZero?: boolean;
  /** Thousands shown with "." (the default); plain digits otherwise. */
  grouped?: boolean;
  amountAside?: ReactNode;
  method: string;
  methods: readonly PaymentMethodOption[];
  onMethod(method: string): void;
  /** Fields after the method (note, reference). */
  moreFields?: ReactNode;
  /** Between the fields and the checks (quick cash, allocation). */
  beforeChecks?: ReactNode;
  /** The transfer check's fields, or null when the payment needs no check. */
  transfer: TransferFields | null;
  canBypass: boolean;
  onBypass(bypass: boolean): void;
  onBypassReason(reason: string): void;
  onSender(sender: string): void;
  onDate(date: string): void;
  onCheck(): void;
  proofName: string | null;
  onProofFile(file: File): void;
  onProofRemove?(): void;
  fieldsClassName?: string;
}

function Labelled({ card, text, children }: { card?: boolean; text: string; children: ReactNode }) {
  return (
    <label className="field">
      {card ? text : <span>{text}</span>}
      {children}
    </label>
  );
}

function TransferCheck(props: PaymentFieldsProps & { transfer: TransferFields }) {
  const { texts, names, card, transfer } = props;
  const Title = card ? "h3" : "strong";
  const button = transfer.checking
    ? texts.checking
    : transfer.token !== ""
      ? texts.found
      : texts.check;
  const sender = (
    <input
      name="mutation-sender"
      placeholder={card ? undefined : texts.sender}
      value={transfer.senderName}
      onChange={(event) => props.onSender(event.target.value)}
    />
  );
  const date = (
    <input
      name="mutation-date"
      type="date"
      min={localDateString(-1)}
      max={localDateString()}
      value={transfer.date}
      onChange={(event) => props.onDate(event.target.value)}
    />
  );
  return (
    <section
      className={card ? "mutation-card" : "mutation-block"}
      data-testid={card ? "mutation-card" : "mutation-block"}
    >
      <Title>{texts.transferTitle}</Title>
      {texts.transferHint && <p className="hint">{texts.transferHint}</p>}
      {props.canBypass && (
        <label className={card ? "check" : undefined}>
          <input
            type="checkbox"
            name={names.bypass}
            checked={transfer.bypass}
            onChange={(event) => props.onBypass(event.target.checked)}
          />
          {texts.bypass}
        </label>
      )}
      {transfer.bypass ? (
        <input
          name={names.bypassReason}
          placeholder={texts.bypassReason}
          value={transfer.bypassReason}
          onChange={(event) => props.onBypassReason(event.target.value)}
        />
      ) : (
        <div className={card ? "mutation-fields" : "mutation-check"}>
          {card ? (
            <label>
              {texts.sender}
              {sender}
            </label>
          ) : (
            sender
          )}
          {texts.date ? (
            <label>
              {texts.date}
              {date}
            </label>
          ) : (
            date
          )}
          <button
            type="button"
            className="secondary"
            name={names.check}
            disabled={transfer.checking || transfer.token !== ""}
            onClick={props.onCheck}
          >
            {button}
          </button>
        </div>
      )}
      {transfer.message && <p className="warning">{transfer.message}</p>}
    </section>
  );
}

function ProofPicker({
  texts,
  names,
  card,
  proofName,
  onProofFile,
  onProofRemove,
}: PaymentFieldsProps) {
  const proof = texts.proof;
  const input = (
    <input
      type="file"
      name={names.proof}
      accept="image/*"
      hidden={!card}
      onChange={(event) => {
        const file = event.target.files?.[0];
        // Picking the same file again after a refusal must fire again.
        event.target.value = "";
        if (file) onProofFile(file);
      }}
    />
  );
  if (card) {
    return (
      <label className="field proof-block">
        {proof.title}
        <span>{proofName !== null ? proof.attached(proofName) : proof.pick}</span>
        {input}
      </label>
    );
  }
  return (
    <div className="proof-block">
      <label className="secondary file-button">
        {proofName !== null ? proof.attached(proofName) : proof.pick}
        {input}
      </label>
      {proofName !== null && proof.remove && onProofRemove && (
        <button type="button" className="secondary" onClick={onProofRemove}>
          {proof.remove}
        </button>
      )}
      {proof.hint && <small>{proof.hint}</small>}
    </div>
  );
}

/** The fields of one payment, in the order both dialogs show them. */
export function PaymentFields(props: PaymentFieldsProps) {
  const { texts, names, card, method, methods } = props;
  const amount = (
    <AmountInput
      name={names.amount}
      data-autofocus={props.amountAutofocus ? true : undefined}
      value={props.amount}
      showZero={props.showZero}
      grouped={props.grouped}
      onChange={props.onAmount}
    />
  );
  return (
    <>
      <div className={props.fieldsClassName}>
        <Labelled card={card} text={texts.amount}>
          {props.amountAside ? (
            <div className="inline">
              {amount}
              {props.amountAside}
            </div>
          ) : (
            amount
          )}
        </Labelled>
        <Labelled card={card} text={texts.method}>
          <select
            name={names.method}
            value={method}
            onChange={(event) => props.onMethod(event.target.value)}
          >
            {methods.some((entry) => entry.value === method) ? null : (
              <option value={method}>{method}</option>
            )}
            {methods.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {entry.label || entry.value}
              </option>
            ))}
          </select>
        </Labelled>
        {props.moreFields}
      </div>
      {props.beforeChecks}
      {props.transfer && <TransferCheck {...props} transfer={props.transfer} />}
      {needsProof(method) && <ProofPicker {...props} />}
    </>
  );
}
