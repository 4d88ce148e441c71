import { create } from "zustand";
import type { BarcodeDecoder } from "./barcode-decoder";
import { readLocal } from "../../core/storage";
import { CAMERA_KEY } from "./cameraSession";

interface ScannerState {
  open: boolean;
  error: string;
  /** The chosen camera's device id; "" chooses automatically. */
  cameraId: string;
}

export const useScanner = create<ScannerState>()(() => ({
  open: false,
  error: "",
  cameraId: readLocal(CAMERA_KEY) ?? "",
}));

export function openScanner(): void {
  useScanner.setState({ open: true, error: "" });
}

/** Stops the open dialog's camera; set while a camera session runs. */
let stopCamera: (() => void) | null = null;

export function setCameraStop(stop: (() => void) | null): void {
  stopCamera = stop;
}

/** The camera stops before the dialog and its video element go away. */
export function closeScanner(): void {
  stopCamera?.();
  stopCamera = null;
  useScanner.setState({ open: false });
}

type DecoderModule = { createDecoder(): BarcodeDecoder };

let decoderModule: Promise<DecoderModule> | null = null;

/** The separately packaged decoder script, fetched on the scanner's first use. */
export function loadDecoder(): Promise<BarcodeDecoder> {
  if (!decoderModule) {
    const url = new URL("barcode-decoder.js", document.baseURI).href;
    decoderModule = import(/* @vite-ignore */ url) as Promise<DecoderModule>;
    // A failed load may succeed at the next opening.
    decoderModule.catch(() => (decoderModule = null));
  }
  return decoderModule.then((module) => module.createDecoder());
}
