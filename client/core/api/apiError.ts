// A backend answer outside 200–299.
export class ApiError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
  }
}

// Only text counts: an `error: true` flag is not a message.
function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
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
