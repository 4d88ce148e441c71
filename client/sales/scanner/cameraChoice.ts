import { readLocal, removeLocal, writeLocal } from "../../core/storage";
import { CAMERA_KEY } from "./cameraSession";
import { listCameras, type CameraChoice } from "./cameraDevices";
import { useScanner } from "./scannerState";
import { create } from "zustand";

interface CameraListState {
  cameras: CameraChoice[];
  message: string;
  busy: boolean;
}

export const useCameraList = create<CameraListState>()(() => ({
  cameras: [],
  message: "",
  busy: false,
}));

/** Stores the camera ("" removes the key) and restarts an open scanner with it. */
export function chooseCamera(deviceId: string): void {
  if (deviceId) writeLocal(CAMERA_KEY, deviceId);
  else removeLocal(CAMERA_KEY);
  useScanner.setState({ cameraId: deviceId });
}

let listing = 0;

/** Reads the cameras; with `prompt` a camera is opened once so their labels show. */
export async function refreshCameras(prompt: boolean): Promise<string> {
  const mine = ++listing;
  useCameraList.setState({ busy: true });
  const stored = readLocal(CAMERA_KEY) ?? "";
  const result = await listCameras(globalThis.navigator?.mediaDevices, stored, prompt);
  if (mine !== listing) return result.message;
  if (result.chosen !== stored) chooseCamera(result.chosen);
  useCameraList.setState({ cameras: result.cameras, message: result.message, busy: false });
  return result.message;
}
