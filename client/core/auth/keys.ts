// Local-storage keys of sign-in and session storage.
export const DEVICE_ID_KEY = "ruvel-pos-desktop-device-id";
export const LOGIN_HOST_KEY = "ruvel-login-host";
export const LOGIN_USERNAME_KEY = "ruvel-login-username";
export const HOST_MIGRATED_KEY = "ruvel-login-empty-host-migrated";
export const LEGACY_SESSION_KEY = "ruvel-pos-desktop-session";
export const LEGACY_PASSWORD_KEY = "ruvel-login-password";
export const DEV_SECURE_PREFIX = "ruvel-dev-secure-";

export const SESSION_ACCOUNT = "session";
export const PASSWORD_ACCOUNT = "password";
