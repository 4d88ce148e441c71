import { isDesktopHost } from "../bridge";
import { automaticUpdatesSupported, restartProcess } from "../shell/app";
import {
  checkHostUpdate,
  downloadAndInstall,
  type HostUpdate,
  type UpdaterProgress,
} from "../shell/updater";
import { DEB_UPDATE_MESSAGE, UPDATE_NOT_AVAILABLE } from "../texts";

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  notes: string;
  date: string;
}

export const UPDATE_REUSE_MS = 60_000;
export const UPDATE_TIMEOUT_MS = 20_000;

export interface UpdaterDeps {
  isHost(): boolean;
  supported(): Promise<boolean>;
  check(timeoutMs: number): Promise<HostUpdate | null>;
  install(onProgress: (event: UpdaterProgress) => void): Promise<void>;
  restart(): Promise<void>;
  now(): number;
}

const hostDeps: UpdaterDeps = {
  isHost: isDesktopHost,
  supported: automaticUpdatesSupported,
  check: checkHostUpdate,
  install: downloadAndInstall,
  restart: restartProcess,
  now: () => Date.now(),
};

function offerOf(update: HostUpdate | null): UpdateOffer | null {
  if (!update) return null;
  return {
    version: String(update.version),
    currentVersion: String(update.currentVersion ?? ""),
    notes: update.body ? String(update.body) : "",
    date: update.date ? String(update.date) : "",
  };
}

export interface Progress {
  downloaded: number;
  total?: number;
}

/** Update checks (one at a time, automatic ones reusing a recent result) and installation. */
export function createUpdater(deps: UpdaterDeps = hostDeps) {
  let lastStarted: number | null = null;
  let lastResult: HostUpdate | null = null;
  let running: Promise<HostUpdate | null> | null = null;

  async function checkForUpdate(manual: boolean): Promise<UpdateOffer | null> {
    if (!deps.isHost()) return null;
    if (!(await deps.supported())) {
      if (manual) throw new Error(DEB_UPDATE_MESSAGE);
      return null;
    }
    if (!manual && !running && lastStarted !== null && deps.now() - lastStarted < UPDATE_REUSE_MS) {
      return offerOf(lastResult);
    }
    if (!running) {
      lastStarted = deps.now();
      running = deps
        .check(UPDATE_TIMEOUT_MS)
        .then((found) => {
          lastResult = found;
          return found;
        })
        .finally(() => {
          running = null;
        });
    }
    return offerOf(await running);
  }

  /** Resolves only if the restart itself does not end the process. */
  async function installUpdate(onProgress: (progress: Progress) => void): Promise<void> {
    if (!lastResult) throw new Error(UPDATE_NOT_AVAILABLE);
    let downloaded = 0;
    let total: number | undefined;
    onProgress({ downloaded });
    await deps.install((event) => {
      if (event.event === "Started") {
        downloaded = 0;
        total = typeof event.contentLength === "number" ? event.contentLength : undefined;
      } else if (event.event === "Progress") {
        downloaded += event.chunkLength;
      }
      onProgress({ downloaded, total });
    });
    await deps.restart();
  }

  return { checkForUpdate, installUpdate };
}

/** Percentage shown while downloading; undefined while the size is unknown. */
export function progressPercent(progress: Progress): number | undefined {
  if (!progress.total) return undefined;
  return Math.min(100, Math.round((progress.downloaded / progress.total) * 100));
}
