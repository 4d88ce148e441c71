import {
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { CloseButton } from "./CloseButton";
import { pushLayer, topLayer, useDialogStack, type LayerLevel } from "./dialogs/stack";
import { closeLayer, focusables, focusInto, rememberFocus } from "./dialogs/focus";

interface ModalProps {
  title: string;
  children: ReactNode;
  /** Closing by the backdrop and the close button; absent for dialogs that must be answered. */
  onClose?: () => void;
  role?: "dialog" | "alertdialog";
  className?: string;
  level?: LayerLevel;
  /** The name key rules ask about ("logout-confirm"). */
  name?: string;
  testId?: string;
  /** The header's close button; the backdrop still closes without it. */
  closeButton?: boolean;
  /** The close button's label, when "Tutup" says too little. */
  closeTitle?: string;
  /** While the dialog's work runs (a save): the close button waits too. */
  closeDisabled?: boolean;
  /** Where focus goes when the dialog closes; the scan field when absent. */
  returnFocusTo?: () => HTMLElement | null | undefined;
  /** False for forms a stray click must not throw away (the payment form). */
  backdropCloses?: boolean;
}

/** One layer of the dialog stack: focus kept inside, inert while another lies above it. */
export function Modal({
  title,
  children,
  onClose,
  role = "dialog",
  className = "",
  level = "dialog",
  name,
  testId,
  closeButton = true,
  closeTitle,
  closeDisabled = false,
  returnFocusTo,
  backdropCloses = true,
}: ModalProps) {
  const titleId = useId();
  const [layerId, setLayerId] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const isTop = useDialogStack((state) => state.layers.at(-1)?.id === layerId && layerId !== 0);
  const returnRef = useRef(returnFocusTo);
  const closeRef = useRef(onClose);
  useLayoutEffect(() => {
    returnRef.current = returnFocusTo;
    closeRef.current = onClose;
  });

  // Escape may reach the dispatcher and an element's own handler in one press.
  const closing = useRef(false);
  function requestClose() {
    if (closing.current || !closeRef.current) return;
    closing.current = true;
    queueMicrotask(() => (closing.current = false));
    closeRef.current();
  }

  useLayoutEffect(() => {
    const id = pushLayer({ name, level, returnFocus: () => returnRef.current?.() });
    setLayerId(id);
    const root = rootRef.current;
    if (root && !root.contains(document.activeElement) && topLayer()?.id === id) focusInto(root);
    return () => closeLayer(id);
    // The layer is made once per opening; name and level do not change while open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key !== "Tab" || !rootRef.current) return;
    const items = focusables(rootRef.current);
    if (items.length === 0) {
      event.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }

  return (
    <div
      ref={rootRef}
      className={`modal-layer modal-backdrop layer-${level}`}
      data-layer-id={layerId || undefined}
      data-layer-name={name}
      inert={layerId !== 0 && !isTop}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        // Focus that strays into a covered layer is taken back, not remembered.
        if (topLayer()?.id === layerId) rememberFocus(layerId, event.target);
      }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && backdropCloses) requestClose();
      }}
    >
      <section
        className={`modal ${className}`}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        data-testid={testId}
        tabIndex={-1}
      >
        <header className="modal-header">
          <h2 id={titleId}>{title}</h2>
          {onClose && closeButton && (
            <CloseButton onClick={requestClose} title={closeTitle} disabled={closeDisabled} />
          )}
        </header>
        {children}
      </section>
    </div>
  );
}
