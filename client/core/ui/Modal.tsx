import { useId, type ReactNode } from "react";
import { CloseButton } from "./CloseButton";

interface ModalProps {
  title: string;
  children: ReactNode;
  /** Closing by the backdrop and the close button; absent for dialogs that must be answered. */
  onClose?: () => void;
  role?: "dialog" | "alertdialog";
  className?: string;
  /** "top" lies above the toast and every other dialog. */
  layer?: "dialog" | "top";
  testId?: string;
  /** The header's close button; the backdrop still closes without it. */
  closeButton?: boolean;
}

export function Modal({
  title,
  children,
  onClose,
  role = "dialog",
  className = "",
  layer = "dialog",
  testId,
  closeButton = true,
}: ModalProps) {
  const titleId = useId();
  return (
    <div
      className={`modal-backdrop layer-${layer}`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose?.();
      }}
    >
      <section
        className={`modal ${className}`}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        data-testid={testId}
      >
        <header className="modal-header">
          <h2 id={titleId}>{title}</h2>
          {onClose && closeButton && <CloseButton onClick={onClose} />}
        </header>
        {children}
      </section>
    </div>
  );
}
