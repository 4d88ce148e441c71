import { useEffect, useState, type ComponentType } from "react";
import { App } from "./core/App";

// The signed-in screen is most of the client's code: the start and sign-in screens
// run without it, and it is fetched (once per process) when a session exists.
let signedInFrame: ComponentType | null = null;
let loadingFrame: Promise<ComponentType> | null = null;

/** Loads the signed-in screen's code; settles at once when it is already here. */
export function loadSignedInFrame(): Promise<ComponentType> {
  loadingFrame ??= import("./SignedInFrame").then(
    (module) => (signedInFrame = module.SignedInFrame),
    (failure: unknown) => {
      // The next mount tries again.
      loadingFrame = null;
      throw failure;
    },
  );
  return loadingFrame;
}

function SignedIn() {
  const [Frame, setFrame] = useState<ComponentType | null>(() => signedInFrame);
  useEffect(() => {
    if (Frame) return;
    let mounted = true;
    loadSignedInFrame().then(
      (loaded) => {
        if (mounted) setFrame(() => loaded);
      },
      (failure: unknown) => console.error("signed-in screen did not load", failure),
    );
    return () => {
      mounted = false;
    };
  }, [Frame]);
  return Frame ? <Frame /> : null;
}

/** The whole client: the frame with the cashier screen. */
export function PosApp() {
  return <App SignedIn={SignedIn} />;
}
