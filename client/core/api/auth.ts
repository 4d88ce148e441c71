import { formEncode, FORM_CONTENT_TYPE } from "./encodings";
import { asRecord } from "./envelope";
import { sendRequest } from "./sendRequest";
import type { Session } from "./session";
import { LOGIN_FAILED } from "./texts";
import { clearRefreshSlot } from "./tokens";
import { answerText } from "./failure";

const DEFAULT_APP_KEY = "rvl-desk-01";

/** The application key the backend checks at sign-in; a build setting, sent nowhere else. */
export function applicationKey(): string {
  const configured: unknown = import.meta.env.VITE_RUVEL_APP_KEY;
  return typeof configured === "string" && configured !== "" ? configured : DEFAULT_APP_KEY;
}

export const LOGIN_PATH = "/go-api/auth/login";

function textOrEmpty(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/**
 * The sign-in exchange: `host` is already normalised, `deviceId` is this
 * installation's id. Returns the new session (the access token may be absent).
 */
export async function requestSignIn(
  host: string,
  username: string,
  password: string,
  deviceId: string,
): Promise<Session> {
  const appKey = applicationKey();
  const body = formEncode([
    ["username", username],
    ["password", password],
    ["app_secret", appKey],
    ["device_id", deviceId],
  ]);
  const answer = asRecord(
    await sendRequest(
      `${host}${LOGIN_PATH}`,
      "POST",
      {
        "Content-Type": FORM_CONTENT_TYPE,
        Accept: "application/json",
        "X-App-Secret": appKey,
        "X-Device-ID": deviceId,
      },
      body,
    ),
  );
  const data = asRecord(answer.data);
  const token = textOrEmpty(data.token);
  if (answer.success !== true || token === "") {
    const message = answerText({ message: answer.message });
    throw new Error(message ?? LOGIN_FAILED);
  }
  const accessToken = textOrEmpty(data.access_token);
  // A refresh still running for the previous session must not serve this one.
  clearRefreshSlot();
  return accessToken === "" ? { host, token } : { host, token, accessToken };
}
