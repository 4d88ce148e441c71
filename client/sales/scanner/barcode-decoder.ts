// The camera scanner's decoder, packaged as its own script and loaded only when
// the scanner first opens: the reader is large and most tills never use it.
import { BrowserMultiFormatReader } from "@zxing/browser";

export const decoderReady = true;

/** Pause between two decoding attempts on the live picture. */
export const SCAN_INTERVAL_MS = 120;

export interface DecoderControls {
  stop(): void;
}

/** Called with every decoded text; the caller decides which one wins. */
export type OnDecoded = (text: string) => void;

export interface BarcodeDecoder {
  /** Opens a camera with these constraints and decodes its picture into `video`. */
  fromConstraints(
    constraints: MediaStreamConstraints,
    video: HTMLVideoElement,
    onDecoded: OnDecoded,
  ): Promise<DecoderControls>;
  /** The same decoding on a stream the caller already has (a still picture's stream). */
  fromStream(
    stream: MediaStream,
    video: HTMLVideoElement,
    onDecoded: OnDecoded,
  ): Promise<DecoderControls>;
}

export function createDecoder(): BarcodeDecoder {
  const reader = new BrowserMultiFormatReader(undefined, {
    delayBetweenScanAttempts: SCAN_INTERVAL_MS,
  });
  const relay = (onDecoded: OnDecoded) => (result: { getText(): string } | undefined) => {
    if (result) onDecoded(result.getText());
  };
  return {
    fromConstraints: (constraints, video, onDecoded) =>
      reader.decodeFromConstraints(constraints, video, relay(onDecoded)),
    fromStream: (stream, video, onDecoded) =>
      reader.decodeFromStream(stream, video, relay(onDecoded)),
  };
}
