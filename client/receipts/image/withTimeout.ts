/** The wait ran out; the operation itself may still be under way. */
export class TimeLimitError extends Error {
  override name = "TimeLimitError";
}

export interface TimeLimit {
  ms: number;
  message: string;
}

/**
 * Settles as `operation` settles, or fails with `message` once `ms` have passed.
 * The operation is not stopped; whatever it yields after the time is up is ignored.
 */
export function withTimeout<T>(operation: Promise<T>, ms: number, message: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new TimeLimitError(message)), ms);
    operation.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (reason: unknown) => {
        clearTimeout(timer);
        reject(reason instanceof Error ? reason : new Error(String(reason)));
      },
    );
  });
}
