import { answerText } from "./failure";

// A backend answer outside 200–299.
export class ApiError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
  }
}

export function errorMessageFor(body: unknown, status: number): string {
  return answerText(body) ?? `HTTP ${status}`;
}

export function apiErrorFor(status: number, body: unknown): ApiError {
  return new ApiError(status, errorMessageFor(body, status));
}

export function isSuccessStatus(status: number): boolean {
  return status >= 200 && status < 300;
}
