import { describe, expect, it } from "vitest";
import type { BarcodeDecoder, OnDecoded } from "./barcode-decoder";
import {
  cameraConstraints,
  cameraFailureText,
  isConstraintFailure,
  startScan,
} from "./cameraSession";

function fakeTrack() {
  return {
    stopped: false,
    stop() {
      this.stopped = true;
    },
  };
}

/** A decoder whose camera opens when the test says so, with one track per opening. */
function fakeDecoder(failures: unknown[] = []) {
  const calls: MediaStreamConstraints[] = [];
  const pending: Array<() => void> = [];
  const tracks: Array<ReturnType<typeof fakeTrack>> = [];
  let decoded: OnDecoded = () => {};
  const decoder: BarcodeDecoder = {
    fromConstraints(constraints, video, onDecoded) {
      calls.push(constraints);
      const failure = failures.shift();
      if (failure !== undefined) return Promise.reject(failure);
      decoded = onDecoded;
      return new Promise((resolve) => {
        pending.push(() => {
          const track = fakeTrack();
          tracks.push(track);
          (video as { srcObject: unknown }).srcObject = { getTracks: () => [track] };
          resolve({ stop: () => track.stop() });
        });
      });
    },
    fromStream: () => Promise.reject(new Error("unused")),
  };
  return { decoder, calls, pending, tracks, decode: (text: string) => decoded(text) };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("camera scanner", () => {
  it.each([
    [{ name: "OverconstrainedError" }, true],
    [{ name: "ConstraintNotSatisfiedError" }, true],
    [{ name: "TypeError", message: "Invalid constraint: width" }, true],
    [{ name: "Error", message: "constraint was INVALID" }, true],
    [{ name: "NotReadableError", message: "busy" }, false],
  ])("%j is a constraint failure: %s", (error, expected) => {
    expect(isConstraintFailure(error)).toBe(expected);
  });

  it.each([
    [
      { name: "NotAllowedError" },
      "Izin kamera ditolak. Izinkan kamera untuk Ruvel POS melalui pengaturan sistem.",
    ],
    [
      { name: "SecurityError", message: "x" },
      "Izin kamera ditolak. Izinkan kamera untuk Ruvel POS melalui pengaturan sistem.",
    ],
    [{ name: "NotReadableError", message: "busy" }, "Kamera tidak dapat dibuka: busy"],
    [{ name: "NotFoundError", message: "" }, "Kamera tidak dapat dibuka: perangkat tidak tersedia"],
  ])("%j reads %j", (error, text) => {
    expect(cameraFailureText(error)).toBe(text);
  });

  it("asks for the chosen camera exactly, else the back camera, at 1280×720 without audio", () => {
    expect(cameraConstraints("cam-2")).toEqual({
      video: { deviceId: { exact: "cam-2" }, width: { ideal: 1280 }, height: { ideal: 720 } },
      audio: false,
    });
    expect(cameraConstraints("").video).toMatchObject({ facingMode: { ideal: "environment" } });
  });

  it("retries once without constraints; the first non-blank text wins and stops the camera", async () => {
    const fake = fakeDecoder([{ name: "OverconstrainedError" }]);
    const read: string[] = [];
    const video = {} as HTMLVideoElement;
    startScan({
      decoder: fake.decoder,
      video,
      cameraId: "",
      onText: (t) => read.push(t),
      onError: () => {},
    });
    await flush();
    expect(fake.calls[1]).toEqual({ video: true, audio: false });
    fake.pending[0]();
    await flush();
    fake.decode("   ");
    fake.decode(" 8991000000017 ");
    fake.decode("8991000000024");
    expect(read).toEqual(["8991000000017"]);
    expect(fake.tracks[0].stopped).toBe(true);
  });

  it("another failure ends the attempt with its message", async () => {
    const fake = fakeDecoder([{ name: "NotAllowedError" }]);
    const errors: string[] = [];
    startScan({
      decoder: fake.decoder,
      video: {} as HTMLVideoElement,
      cameraId: "x",
      onText: () => {},
      onError: (t) => errors.push(t),
    });
    await flush();
    expect(fake.calls).toHaveLength(1);
    expect(errors).toEqual([cameraFailureText({ name: "NotAllowedError" })]);
  });

  it("stops every track on close, also of a stream that arrives after the close", async () => {
    const fake = fakeDecoder();
    const video = {} as HTMLVideoElement;
    const first = startScan({
      decoder: fake.decoder,
      video,
      cameraId: "",
      onText: () => {},
      onError: () => {},
    });
    await flush();
    fake.pending[0]();
    await flush();
    first.stop();
    expect(fake.tracks[0].stopped).toBe(true);

    const late = startScan({
      decoder: fake.decoder,
      video,
      cameraId: "",
      onText: () => {},
      onError: () => {},
    });
    await flush();
    late.stop(); // closed before the camera answered
    fake.pending[1]();
    await flush();
    expect(fake.tracks[1].stopped).toBe(true);
  });
});
