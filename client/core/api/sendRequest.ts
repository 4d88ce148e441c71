import { invoke, isDesktopHost } from "../bridge";
import { apiErrorFor, isSuccessStatus } from "./apiError";
import { noteFailure } from "./transport";

export { isDesktopHost };

/** Request headers in sending order. */
export type HeaderMap = Record<string, string>;

export interface ApiRequest {
  url: string;
  method: string;
  headers: HeaderMap;
  body: string | null;
}

export interface ApiResponse {
  status: number;
  body: string;
}

/** Empty text is null; anything else must be JSON (the parser's error otherwise). */
export function parseBody(text: string): unknown {
  return text === "" ? null : JSON.parse(text);
}

function readReply(reply: unknown): ApiResponse {
  const record = (reply ?? {}) as Partial<ApiResponse>;
  return {
    status: typeof record.status === "number" ? record.status : 0,
    body: typeof record.body === "string" ? record.body : "",
  };
}

/** The host's exchange; a failure without an answer is noted before it goes on. */
export async function invokeExchange(command: string, request: object): Promise<ApiResponse> {
  try {
    return readReply(await invoke(command, { request }));
  } catch (failure) {
    noteFailure(failure);
    throw failure;
  }
}

async function sendThroughHost(request: ApiRequest): Promise<unknown> {
  const reply = await invokeExchange("api_request", request);
  const parsed = parseBody(reply.body);
  if (!isSuccessStatus(reply.status)) throw apiErrorFor(reply.status, parsed);
  return parsed;
}

// Development aid only: the web page's own fetch.
async function sendThroughFetch(request: ApiRequest): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(request.url, {
      method: request.method,
      headers: Object.entries(request.headers),
      body: request.body ?? undefined,
    });
  } catch (failure) {
    noteFailure(failure);
    throw failure;
  }
  const text = await response.text();
  let parsed: unknown;
  try {
    parsed = parseBody(text);
  } catch {
    parsed = null;
  }
  if (!isSuccessStatus(response.status)) throw apiErrorFor(response.status, parsed);
  return parsed;
}

export async function sendRequest(
  url: string,
  method: string = "GET",
  headers: HeaderMap = {},
  body?: string | null,
): Promise<unknown> {
  const request: ApiRequest = {
    url,
    method,
    headers,
    body: typeof body === "string" ? body : null,
  };
  return isDesktopHost() ? sendThroughHost(request) : sendThroughFetch(request);
}

export { readReply };
