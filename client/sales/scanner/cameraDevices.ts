import {
  CAMERA_LABEL_PREFIX,
  CAMERA_LIST_FAILED,
  CAMERA_LIST_FAILED_PREFIX,
  CAMERA_LIST_UNSUPPORTED,
  CAMERA_NONE_FOUND,
  CAMERAS_FOUND_SUFFIX,
} from "./texts";
import { failureText } from "../../core/api/failure";

export interface CameraChoice {
  deviceId: string;
  label: string;
}

/** What the web view offers for listing and opening cameras. */
export interface MediaDevicesLike {
  enumerateDevices?: () => Promise<MediaDeviceInfo[]>;
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
}

export interface CameraListing {
  cameras: CameraChoice[];
  /** The camera to keep chosen: the stored one when present, else the first; "" is automatic. */
  chosen: string;
  message: string;
}

/** The device label, or "Kamera <n>" counted from 1 among the video inputs. */
export function cameraChoices(devices: readonly MediaDeviceInfo[]): CameraChoice[] {
  return devices
    .filter((device) => device.kind === "videoinput")
    .map((device, index) => ({
      deviceId: device.deviceId,
      label: device.label || `${CAMERA_LABEL_PREFIX}${index + 1}`,
    }));
}

/**
 * Lists the video inputs. With `prompt`, one camera is opened and stopped
 * first so that the labels become readable.
 */
export async function listCameras(
  media: MediaDevicesLike | undefined,
  stored: string,
  prompt: boolean,
): Promise<CameraListing> {
  const none = (message: string) => ({ cameras: [], chosen: stored, message });
  if (!media || typeof media.enumerateDevices !== "function") return none(CAMERA_LIST_UNSUPPORTED);
  try {
    if (prompt && typeof media.getUserMedia === "function") {
      const stream = await media.getUserMedia({ video: true, audio: false });
      for (const track of stream.getTracks()) track.stop();
    }
    const cameras = cameraChoices(await media.enumerateDevices());
    if (cameras.length === 0) return none(CAMERA_NONE_FOUND);
    // "Pilih otomatis" stores nothing and stays automatic; only a stored
    // camera that has gone away is replaced by the first one.
    // Before the camera was first allowed the web view hides the device ids:
    // nothing can be compared then, so the stored choice stays.
    const hidden = cameras.every((camera) => camera.deviceId === "");
    const known = stored === "" || hidden || cameras.some((camera) => camera.deviceId === stored);
    return {
      cameras,
      chosen: known ? stored : cameras[0].deviceId,
      message: prompt ? `${cameras.length}${CAMERAS_FOUND_SUFFIX}` : "",
    };
  } catch (failure) {
    return none(
      failureText(failure, CAMERA_LIST_FAILED, {
        prefix: CAMERA_LIST_FAILED_PREFIX,
      }),
    );
  }
}
