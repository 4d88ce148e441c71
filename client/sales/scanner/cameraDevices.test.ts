import { describe, expect, it } from "vitest";
import { listCameras, type MediaDevicesLike } from "./cameraDevices";

const device = (kind: string, deviceId: string, label = "") =>
  ({ kind, deviceId, label }) as MediaDeviceInfo;

const twoCameras = [
  device("audioinput", "mic"),
  device("videoinput", "cam-a", "USB Camera"),
  device("videoinput", "cam-b"),
];

function media(devices: MediaDeviceInfo[] | Error) {
  const stopped: string[] = [];
  const opened: MediaStreamConstraints[] = [];
  const api: MediaDevicesLike = {
    enumerateDevices: () =>
      devices instanceof Error ? Promise.reject(devices) : Promise.resolve(devices),
    getUserMedia: (constraints) => {
      opened.push(constraints);
      return Promise.resolve({
        getTracks: () => [{ stop: () => stopped.push("video") }],
      } as unknown as MediaStream);
    },
  };
  return { api, stopped, opened };
}

describe("listing the cameras", () => {
  it.each([
    ["the stored camera stays", "cam-b", twoCameras, "cam-b"],
    ["a camera that has gone is replaced by the first", "gone", twoCameras, "cam-a"],
    ["automatic stays automatic", "", twoCameras, ""],
    [
      "hidden device ids keep the stored camera",
      "cam-b",
      [device("videoinput", ""), device("videoinput", "")],
      "cam-b",
    ],
  ])("%s", async (_case, stored, devices, chosen) => {
    const result = await listCameras(media(devices).api, stored, false);
    expect(result.chosen).toBe(chosen);
    expect(result.message).toBe("");
  });

  it("keeps only video inputs, labelled by the device or by number", async () => {
    const result = await listCameras(media(twoCameras).api, "", false);
    expect(result.cameras).toEqual([
      { deviceId: "cam-a", label: "USB Camera" },
      { deviceId: "cam-b", label: "Kamera 2" },
    ]);
  });

  it("opens and stops one camera first when asked to, and counts what it found", async () => {
    const { api, stopped, opened } = media(twoCameras);
    const result = await listCameras(api, "", true);
    expect(opened).toEqual([{ video: true, audio: false }]);
    expect(stopped).toEqual(["video"]);
    expect(result.message).toBe("2 kamera ditemukan.");
  });

  it.each([
    [
      "no listing in the web view",
      undefined,
      "Daftar kamera tidak didukung oleh WebView pada perangkat ini.",
    ],
    [
      "no camera",
      media([device("audioinput", "mic")]).api,
      "Kamera tidak ditemukan. Pastikan kamera atau OBS Virtual Camera aktif.",
    ],
    ["a failure with a text", media(new Error("busy")).api, "Gagal membaca kamera: busy"],
    ["a failure without a text", media(new Error("")).api, "Gagal membaca kamera."],
  ])("%s", async (_case, api, message) => {
    const result = await listCameras(api, "cam-a", false);
    expect(result).toEqual({ cameras: [], chosen: "cam-a", message });
  });
});
