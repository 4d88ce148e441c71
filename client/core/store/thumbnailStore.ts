import { hostKey } from "./scopes";

export const THUMBNAIL_BATCH = 6;

export interface ThumbnailDeps {
  /** The pictures already cached for a shop: URL → data URL. */
  loadCached(host: string): Promise<Map<string, string>>;
  /** Fetches one picture and caches it; answers its data URL. */
  fetchAndCache(host: string, url: string): Promise<string>;
}

/**
 * Product pictures as a store the catalogue subscribes to: cards redraw as
 * pictures arrive. Each shop's cache is read once per process, a picture is
 * fetched only while neither known nor on its way, a few at a time; a failed
 * one is asked for again at the next request.
 */
export interface ThumbnailStore {
  get(url: string): string | undefined;
  /** Changes whenever pictures arrive; for `useSyncExternalStore`. */
  version(): number;
  subscribe(listener: () => void): () => void;
  /** Makes sure the pictures of these URLs are known, fetching what the cache lacks. */
  want(host: string, urls: Iterable<string>): Promise<void>;
  /** Forgets every picture (another shop). */
  clear(): void;
}

export function createThumbnailStore(
  deps: ThumbnailDeps,
  known: Map<string, string> = new Map(),
): ThumbnailStore {
  const listeners = new Set<() => void>();
  const cacheReads = new Map<string, Promise<void>>();
  const asked = new Set<string>();
  let version = 0;
  let generation = 0;

  function changed() {
    version += 1;
    for (const listener of listeners) listener();
  }

  function readCache(host: string): Promise<void> {
    const key = hostKey(host);
    let read = cacheReads.get(key);
    if (!read) {
      const mine = generation;
      read = deps
        .loadCached(host)
        .then((cached) => {
          if (mine !== generation || cached.size === 0) return;
          for (const [url, data] of cached) {
            known.set(url, data);
            asked.add(url);
          }
          changed();
        })
        .catch(() => undefined);
      cacheReads.set(key, read);
    }
    return read;
  }

  return {
    get: (url) => known.get(url),
    version: () => version,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async want(host, urls) {
      if (!host) return;
      const mine = generation;
      await readCache(host);
      if (mine !== generation) return;
      const missing: string[] = [];
      for (const url of urls) {
        if (url === "" || asked.has(url)) continue;
        asked.add(url);
        missing.push(url);
      }
      for (let start = 0; start < missing.length; start += THUMBNAIL_BATCH) {
        const batch = missing.slice(start, start + THUMBNAIL_BATCH);
        const outcomes = await Promise.allSettled(
          batch.map((url) => deps.fetchAndCache(host, url)),
        );
        if (mine !== generation) return;
        let arrived = false;
        outcomes.forEach((outcome, index) => {
          if (outcome.status === "fulfilled") {
            known.set(batch[index], outcome.value);
            arrived = true;
          } else {
            asked.delete(batch[index]);
          }
        });
        if (arrived) changed();
      }
    },
    clear() {
      generation += 1;
      known.clear();
      asked.clear();
      cacheReads.clear();
      changed();
    },
  };
}
