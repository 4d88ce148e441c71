import { invoke } from "../bridge";

/** What the host's updater reports about a newer release. */
export interface HostUpdate {
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type UpdaterProgress =
  | { event: "Started"; contentLength?: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

export const HOST_EVENT = "ruvel-host-event";

export async function checkHostUpdate(timeoutMs: number): Promise<HostUpdate | null> {
  const found = await invoke<HostUpdate | null>("updater:check", { timeoutMs });
  return found && typeof found === "object" && found.version ? found : null;
}

/** Downloads and installs the found update, reporting progress events meanwhile. */
export async function downloadAndInstall(onProgress: (event: UpdaterProgress) => void) {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent).detail as
      { event?: string; payload?: UpdaterProgress } | undefined;
    if (detail?.event === "updater-progress" && detail.payload) onProgress(detail.payload);
  };
  window.addEventListener(HOST_EVENT, listener);
  try {
    await invoke("updater:download_and_install");
  } finally {
    window.removeEventListener(HOST_EVENT, listener);
  }
}
