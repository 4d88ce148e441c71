import type { BarcodeDecoder, DecoderControls } from "./barcode-decoder";
import { CAMERA_DENIED, CAMERA_FAILED_PREFIX, CAMERA_UNAVAILABLE } from "./texts";

export const CAMERA_KEY = "ruvel-pos-camera";

/** With a chosen camera, that device; else ideally the back camera; 1280×720, no audio. */
export function cameraConstraints(cameraId: string): MediaStreamConstraints {
  const size = { width: { ideal: 1280 }, height: { ideal: 720 } };
  const video = cameraId
    ? { deviceId: { exact: cameraId }, ...size }
    : { facingMode: { ideal: "environment" }, ...size };
  return { video, audio: false };
}

/** A refusal of the constraints themselves: worth one more try with any camera. */
export function isConstraintFailure(failure: unknown): boolean {
  const error = failure as { name?: unknown; message?: unknown } | null;
  const name = typeof error?.name === "string" ? error.name : "";
  if (name === "OverconstrainedError" || name === "ConstraintNotSatisfiedError") return true;
  const message = typeof error?.message === "string" ? error.message : String(failure ?? "");
  return /invalid.*constraint|constraint.*invalid/i.test(message);
}

/** The dialog's text for a camera that did not open. */
export function cameraFailureText(failure: unknown): string {
  const error = failure as { name?: unknown; message?: unknown } | null;
  const name = typeof error?.name === "string" ? error.name : "";
  if (name === "NotAllowedError" || name === "SecurityError") return CAMERA_DENIED;
  const text =
    typeof error?.message === "string" ? error.message : typeof failure === "string" ? failure : "";
  return `${CAMERA_FAILED_PREFIX}${text || CAMERA_UNAVAILABLE}`;
}

/**
 * The player lets go of the stream before its tracks end: ending the tracks of
 * a stream that is still playing has deadlocked WebKitGTK's media player.
 */
function stopTracks(video: HTMLVideoElement | null) {
  const stream = video?.srcObject;
  if (video) {
    try {
      video.pause();
    } catch {
      // not playing
    }
    video.srcObject = null;
  }
  if (stream && typeof (stream as MediaStream).getTracks === "function") {
    for (const track of (stream as MediaStream).getTracks()) track.stop();
  }
}

export interface ScanSession {
  /** Stops decoding and every track; safe to call more than once, also before the camera opened. */
  stop(): void;
}

export interface ScanOptions {
  decoder: BarcodeDecoder;
  video: HTMLVideoElement;
  cameraId: string;
  /** The first decoded text that is not blank; called once. */
  onText(text: string): void;
  onError(text: string): void;
}

/**
 * Starts the camera into `video`. A camera that refuses the constraints is
 * tried once more without them. A stream that arrives after `stop` (the dialog
 * closed or the camera changed meanwhile) is stopped at once.
 */
export function startScan(options: ScanOptions): ScanSession {
  const { decoder, video } = options;
  let stopped = false;
  let done = false;
  let controls: DecoderControls | null = null;

  const stopAll = () => {
    const playing = controls;
    controls = null;
    stopTracks(video);
    playing?.stop();
  };

  const onDecoded = (text: string) => {
    if (stopped || done || text.trim() === "") return;
    done = true;
    stopped = true;
    stopAll();
    options.onText(text.trim());
  };

  const open = async (constraints: MediaStreamConstraints) => {
    const opened = await decoder.fromConstraints(constraints, video, onDecoded);
    if (stopped) {
      stopTracks(video);
      opened.stop();
      return;
    }
    controls = opened;
  };

  void (async () => {
    try {
      await open(cameraConstraints(options.cameraId));
    } catch (failure) {
      if (stopped) return;
      if (!isConstraintFailure(failure)) {
        options.onError(cameraFailureText(failure));
        return;
      }
      try {
        await open({ video: true, audio: false });
      } catch (again) {
        if (!stopped) options.onError(cameraFailureText(again));
      }
    }
  })();

  return {
    stop() {
      stopped = true;
      stopAll();
    },
  };
}
