import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  formatBackendDateTime,
  formatDateTime,
  formatLocalDateTime,
  localDateString,
  parseBackendDateTime,
} from "./dateTime";

// Node applies a change of process.env.TZ at once; each zone's cases run with
// it set and first check that it took effect, so that they cannot pass vacuously.
function runIn(zone: string, offsetMinutes: number) {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
    expect(new Date(2026, 11, 13, 12).getTimezoneOffset()).toBe(offsetMinutes);
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}

const ZONES = [
  ["Asia/Jakarta", -420],
  ["America/New_York", 300],
  ["UTC", 0],
] as const;

describe.each(ZONES)("in %s", (zone, offset) => {
  runIn(zone, offset);

  it.each([
    ["2026-12-13 08:05:00", "13 Des 2026, 08.05"],
    ["2026-12-13T08:05", "13 Des 2026, 08.05"],
    ["2026-03-05 07:08:09.123456", "5 Mar 2026, 07.08"],
    ["2026-12-13", "13 Des 2026, 00.00"],
    ["2026-08-01 23:59:59", "1 Agu 2026, 23.59"],
    ["", "-"],
    ["   ", "-"],
    ["kemarin", "kemarin"],
    ["13/12/2026", "13/12/2026"],
    ["2026-13-01", "2026-13-01"],
    ["2026-02-29 10:00", "2026-02-29 10:00"],
    ["2026-12-13 24:00", "2026-12-13 24:00"],
  ])("local or unreadable text %j → %j", (text, shown) => {
    expect(formatDateTime(text)).toBe(shown);
  });

  it.each([
    ["2026-01-31", "31 Jan 2026"],
    ["2026-02-28", "28 Feb 2026"],
    ["2028-02-29", "29 Feb 2028"],
    ["2026-03-31", "31 Mar 2026"],
    ["2026-04-30", "30 Apr 2026"],
    ["2026-05-31", "31 Mei 2026"],
    ["2026-06-30", "30 Jun 2026"],
    ["2026-07-31", "31 Jul 2026"],
    ["2026-08-31", "31 Agu 2026"],
    ["2026-09-30", "30 Sep 2026"],
    ["2026-10-31", "31 Okt 2026"],
    ["2026-11-30", "30 Nov 2026"],
    ["2026-12-31", "31 Des 2026"],
  ])("the last day of the month %s → %s", (text, day) => {
    expect(formatDateTime(`${text} 10:15`)).toBe(`${day}, 10.15`);
  });

  it("shows nothing there as a dash", () => {
    expect(formatDateTime(null)).toBe("-");
    expect(formatDateTime(undefined)).toBe("-");
  });

  it("agrees with the platform's Indonesian medium date and short time", () => {
    const platform = new Intl.DateTimeFormat("id-ID", { dateStyle: "medium", timeStyle: "short" });
    if (platform.resolvedOptions().locale !== "id-ID") return;
    for (const date of [new Date(2026, 11, 13, 8, 5), new Date(2027, 4, 1, 23, 59)]) {
      expect(formatLocalDateTime(date)).toBe(platform.format(date));
    }
  });
});

describe("a moment with an offset is shown in local time", () => {
  it.each([
    ["Asia/Jakarta", -420, "14 Des 2026, 00.30"],
    ["America/New_York", 300, "13 Des 2026, 12.30"],
  ] as const)("in %s", (zone, offset, shown) => {
    const saved = process.env.TZ;
    process.env.TZ = zone;
    try {
      expect(new Date(2026, 11, 13, 12).getTimezoneOffset()).toBe(offset);
      expect(formatDateTime("2026-12-13T17:30:00Z")).toBe(shown);
      expect(formatDateTime("2026-12-14 00:30:00+07:00")).toBe(shown);
      expect(formatDateTime("2026-12-14T00:30:00+0700")).toBe(shown);
    } finally {
      if (saved === undefined) delete process.env.TZ;
      else process.env.TZ = saved;
    }
  });
});

describe("localDateString", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  function at(instant: string) {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(instant));
  }

  describe("in UTC+7", () => {
    runIn("Asia/Jakarta", -420);

    it.each([
      // 00:30 local on the 14th is still the 13th in UTC.
      ["2026-12-13T17:30:00Z", 0, "2026-12-14"],
      ["2026-12-13T17:30:00Z", -3, "2026-12-11"],
      ["2026-12-13T17:30:00Z", 7, "2026-12-21"],
      ["2026-12-13T16:59:59Z", 0, "2026-12-13"],
      // New Year's first minute in Jakarta.
      ["2026-12-31T17:00:00Z", 0, "2027-01-01"],
      ["2026-12-31T17:00:00Z", -1, "2026-12-31"],
      ["2028-02-28T17:00:00Z", 0, "2028-02-29"],
    ])("at %s plus %s days → %s", (instant, days, date) => {
      at(instant);
      expect(localDateString(days)).toBe(date);
    });

    it("defaults to today", () => {
      at("2026-12-13T23:00:00Z");
      expect(localDateString()).toBe("2026-12-14");
    });
  });

  describe("across a daylight-saving change", () => {
    runIn("America/New_York", 300);

    it("counts calendar days, not 24-hour steps", () => {
      // 23:30 on 7 March, the night the clocks go forward.
      at("2026-03-08T04:30:00Z");
      expect(localDateString(0)).toBe("2026-03-07");
      expect(localDateString(1)).toBe("2026-03-08");
      expect(localDateString(2)).toBe("2026-03-09");
    });
  });
});

describe("a local moment written as the shop writes dates", () => {
  it.each([
    [new Date(2026, 11, 5, 8, 5, 9), "2026-12-05 08:05:09"],
    [new Date(2027, 0, 1, 0, 0, 0), "2027-01-01 00:00:00"],
  ])("%s reads %s and back", (date, text) => {
    expect(formatBackendDateTime(date)).toBe(text);
    expect(parseBackendDateTime(text)?.getTime()).toBe(date.getTime());
  });
});
