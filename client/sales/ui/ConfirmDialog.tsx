import { ConfirmDialog as Question } from "../../core/ui/ConfirmDialog";
import { CANCEL_ESC, YES_ENTER } from "./texts";
import { OutsideWorkArea } from "../../core/ui/OutsideWorkArea";

interface ConfirmDialogProps {
  name: string;
  heading: string;
  text: string;
  onConfirm(): void;
  onCancel(): void;
  testId: string;
  busy?: boolean;
  busyLabel?: string;
}

/** A question of the cashier screen answered by "Ya (Enter)" or "Batal (Esc)". */
export function ConfirmDialog({ heading, ...question }: ConfirmDialogProps) {
  return (
    <OutsideWorkArea>
      <Question title={heading} cancelLabel={CANCEL_ESC} confirmLabel={YES_ENTER} {...question} />
    </OutsideWorkArea>
  );
}
