// A backend answer outside 200–299.
export class ApiError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
  }
}

function nonEmptyText(value: unknown): string | undefined {
  if (typeof value === "string") return value === "" ? undefined : value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return undefined;
}

/** The answer's `message`, else its `error`, else nothing. */
export function bodyMessage(body: unknown): string | undefined {
  if (!body || typeof body !== "object" || Array.isArray(body)) return undefined;
  const record = body as Record<string, unknown>;
  return nonEmptyText(record.message) ?? nonEmptyText(record.error);
}

export function errorMessageFor(body: unknown, status: number): string {
  return bodyMessage(body) ?? `HTTP ${status}`;
}

export function apiErrorFor(status: number, body: unknown): ApiError {
  return new ApiError(status, errorMessageFor(body, status));
}

export function isSuccessStatus(status: number): boolean {
  return status >= 200 && status < 300;
}
