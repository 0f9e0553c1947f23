// Differential test of kovalin::Url against whatwg-url, the URL Standard's reference parser.
//
//   node diff.mjs PROBE [CORPUS] [--show-refused]
//
// Every input is handed to PROBE (url-diff-probe) and to whatwg-url. The test fails when our
// parser accepts an input and the reference refuses it or reads it differently (href, scheme,
// host, port), and when our parser refuses an input that must be accepted: an http(s) or ws(s)
// URL that is already in the form a browser writes it. Other refusals are allowed (the parser is
// strict on purpose) and only counted.
//
// The corpus holds one JSON string per line; blank lines and lines starting with "#" are notes.
// A fixed-seed generator adds mutations of the corpus and synthetic hosts, so every run checks
// the same inputs.

import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const showRefused = args.includes("--show-refused");
const [probe, corpusPath = join(here, "corpus.txt")] = args.filter((a) => !a.startsWith("--"));

function fail(message) {
  console.error(`url-diff: ${message}`);
  process.exit(1);
}

if (!probe) fail("usage: node diff.mjs PROBE [CORPUS] [--show-refused]");
if (!existsSync(join(here, "node_modules", "whatwg-url"))) {
  fail(
    `the reference parser is not installed (${join(here, "node_modules")} is missing).\n` +
      `Install it with:  npm ci --prefix ${here}`,
  );
}
const require = createRequire(import.meta.url);
const whatwg = require("whatwg-url");
const whatwgVersion = require("whatwg-url/package.json").version;

// --- Inputs ------------------------------------------------------------------------------------

function readCorpus(path) {
  const inputs = [];
  readFileSync(path, "utf8")
    .split("\n")
    .forEach((line, index) => {
      if (line.trim() === "" || line.startsWith("#")) return;
      let value;
      try {
        value = JSON.parse(line);
      } catch (error) {
        fail(`${path}:${index + 1}: not a JSON string: ${error.message}`);
      }
      if (typeof value !== "string") fail(`${path}:${index + 1}: not a JSON string`);
      inputs.push(value);
    });
  return inputs;
}

// mulberry32: small, fast and the same on every machine.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function generate(corpus) {
  const rand = random(0x6b6f76);
  const int = (n) => Math.floor(rand() * n);
  const pick = (list) => list[int(list.length)];
  const generated = [];
  const mustAccept = [];

  // Mutations of the hand-written inputs: characters that change how a URL splits into parts.
  const pieces = [
    "/", "\\", ".", ":", "@", "[", "]", "%", "?", "#", " ", "\t", "\n", "\r", "0", "1", "9",
    "x", "X", "A", "f", "-", "_", "~", "|", "^", '"', "'", "<", "`", "{", "%2e", "%2E", "..",
    "%00", "%25", "%41", "%zz", "xn--", "::", "0x", "é", "\u00a0", "\u3002", "\u0000",
    "\u007f", "ß", "\u{1F642}", "\ufeff", "\ud800",
  ];
  for (const input of corpus) {
    for (let round = 0; round < 6; ++round) {
      let s = input;
      for (let edits = 1 + int(3); edits > 0; --edits) {
        const at = int(s.length + 1);
        switch (int(5)) {
          case 0: s = s.slice(0, at) + pick(pieces) + s.slice(at); break;
          case 1: s = s.slice(0, at) + pick(pieces) + s.slice(at + 1); break;
          case 2: s = s.slice(0, at) + s.slice(at + 1 + int(3)); break;
          case 3: {
            const from = int(s.length);
            s = s.slice(0, at) + s.slice(from, from + 1 + int(6)) + s.slice(at);
            break;
          }
          default: s = s.slice(0, at) + s.slice(at).toUpperCase(); break;
        }
      }
      generated.push(s);
    }
  }

  // Synthetic authorities: domains, IPv4 numbers in every radix, IPv6 addresses, ports.
  const labels = [
    "kovalin", "app", "www", "localhost", "a-b", "-x-", "a_b", "xn--", "0", "00", "0x", "0x1f",
    "017", "09", "255", "256", "4294967295", "4294967296", "1e3", "EXAMPLE", "com", "",
  ];
  const ipv4Part = () => {
    const value = pick([0, 1, 7, 8, 255, 256, 65535, 65536, 16777215, 4294967295, int(300)]);
    switch (int(4)) {
      case 0: return "0x" + value.toString(16);
      case 1: return "0" + value.toString(8);
      case 2: return "0X" + value.toString(16).toUpperCase();
      default: return String(value);
    }
  };
  const ipv6 = () => {
    const groups = Array.from({ length: 8 }, () =>
      pick(["0", "0", "0", "1", "ffff", "FFFF", "db8", "0db8", "00000", int(65536).toString(16)]),
    );
    let text = groups.join(":");
    if (rand() < 0.5) text = text.replace(/(^|:)0(:0)+(:|$)/, "::");
    if (rand() < 0.2) text = groups.slice(0, 6).join(":") + ":" + [1, 2, 3, 4].map(() => int(260)).join(".");
    if (rand() < 0.2) text = pick(["::", "::1", "1::", "::ffff:", "1:2:3:4:5:6:7::", "::1:2"]) + (rand() < 0.5 ? "" : pick(["1", "1.2.3.4", "1.2.3", ":1"]));
    return "[" + text + "]";
  };
  const host = () => {
    switch (int(3)) {
      case 0: return Array.from({ length: 1 + int(4) }, () => pick(labels)).join(".");
      case 1: return Array.from({ length: 1 + int(5) }, ipv4Part).join(".") + (rand() < 0.2 ? "." : "");
      default: return ipv6();
    }
  };
  const schemes = ["http", "https", "ws", "wss", "ftp", "file", "HTTP", "Https", "foo", "ipc"];
  const ports = ["", ":", ":0", ":21", ":80", ":443", ":08080", ":65535", ":65536", ":99999999999"];
  const userinfos = ["", "", "", "user@", "user:pass@", ":@", "a:b:c@", "a@b@", "kovalin.app@"];
  const tails = ["", "/", "/a/../b", "/%2e%2E/x", "?q=1&r='x'", "#frag ment", "\\x\\y", "/./?#"];
  for (let i = 0; i < 3000; ++i) {
    generated.push(`${pick(schemes)}://${pick(userinfos)}${host()}${pick(ports)}${pick(tails)}`);
  }

  // Internationalised hosts in their "xn--" form, as a browser writes them. Those whose letters
  // come from the scripts our parser knows must be accepted; one-character changes to the
  // encoded label need only agree with the reference.
  const scripts = [
    [0xdf, 0xff], [0x3ac, 0x3ce], [0x430, 0x45f], [0x3041, 0x3096], [0x30a1, 0x30fa],
    [0x4e00, 0x9fff], [0xac00, 0xd7a3],
  ];
  for (let i = 0; i < 300; ++i) {
    const [low, high] = pick(scripts);
    let label = "";
    for (let n = 1 + int(6); n > 0; --n) {
      const letter = low + int(high - low + 1);
      // U+00F7 (the division sign) sits among the Latin-1 letters but is no letter.
      label += rand() < 0.3 || letter === 0xf7 ? pick(["a", "z", "0", "-"]) : String.fromCodePoint(letter);
    }
    let hostname;
    try {
      hostname = new whatwg.URL(`http://${label}.example/`).hostname;
    } catch {
      continue;
    }
    mustAccept.push(`https://${hostname}/path?q#f`);
    const at = 4 + int(hostname.indexOf(".") - 4);
    generated.push(`https://${hostname.slice(0, at)}${pick(["a", "9", "-", "", "zz"])}${hostname.slice(at + 1)}/`);
  }
  // Random encoded labels: most decode to nothing valid, some to letters we know; whatever we
  // accept must come out exactly as the reference writes it.
  const punycodeDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
  const digitString = (n) => Array.from({ length: n }, () => pick([...punycodeDigits])).join("");
  for (let i = 0; i < 2000; ++i) {
    const basic = rand() < 0.5 ? "" : digitString(1 + int(3)) + "-";
    generated.push(`http://xn--${basic}${digitString(1 + int(8))}.kovalin.app/`);
  }
  return { generated, mustAccept };
}

// --- Comparison --------------------------------------------------------------------------------

// whatwg-url encodes user information one UTF-16 unit at a time: a character outside the Basic
// Multilingual Plane there comes out as its bytes, a U+FFFD and one character too few. Browsers
// (and Node's own URL) write the character once. Where the two disagree on such input, Node's
// URL stands in for the user information; every other part still comes from whatwg-url.
let referenceDefects = 0;
function userinfoWorkaround(input, record) {
  if (!/[\u{10000}-\u{10FFFF}]/u.test(input) || !URL.canParse(input)) return null;
  const native = new URL(input);
  if (native.username === record.username && native.password === record.password) return null;
  const replaced = `${record.username}:${record.password}`.includes("%EF%BF%BD");
  if (!replaced || input.includes("\ufffd")) return null;
  ++referenceDefects;
  return { ...record, username: native.username, password: native.password };
}

function reference(input) {
  let record = whatwg.parseURL(input);
  if (record === null) return { accepted: false };
  record = userinfoWorkaround(input, record) ?? record;
  return {
    accepted: true,
    href: whatwg.serializeURL(record),
    scheme: record.scheme,
    host: record.host === null ? null : whatwg.serializeHost(record.host),
    port: record.port,
  };
}

// An address a browser has already written out: ours must take it as it is.
function isBrowserWritten(input, expected) {
  return (
    expected.accepted &&
    input === expected.href &&
    ["http", "https", "ws", "wss"].includes(expected.scheme) &&
    !/(^|\.)xn--/.test(expected.host)
  );
}

const corpus = readCorpus(corpusPath);
const { generated, mustAccept } = generate(corpus);
const mustAcceptSet = new Set(mustAccept);
// Lone surrogates cannot travel as UTF-8; the reference reads them as U+FFFD, and so do we here.
const inputs = [...new Set([...corpus, ...generated, ...mustAccept].map((s) => s.toWellFormed()))];

const run = spawnSync(probe, [], {
  input: inputs.map((s) => JSON.stringify(s)).join("\n") + "\n",
  encoding: "utf8",
  maxBuffer: 256 * 1024 * 1024,
});
if (run.error) fail(`cannot run the probe ${probe}: ${run.error.message}`);
if (run.status !== 0) fail(`the probe exited with ${run.status} (${run.signal ?? "no signal"}):\n${run.stderr}`);
const lines = run.stdout.split("\n").filter((line) => line !== "");
if (lines.length !== inputs.length) fail(`the probe answered ${lines.length} of ${inputs.length} inputs`);

const mismatches = [];
const refusedButValid = [];
let accepted = 0;
inputs.forEach((input, index) => {
  const ours = JSON.parse(lines[index]);
  const expected = reference(input);
  if (!ours.accepted) {
    if (expected.accepted) {
      refusedButValid.push(input);
      if (mustAcceptSet.has(input) || isBrowserWritten(input, expected)) {
        mismatches.push({ input, problem: "refused, but a browser writes it this way", expected });
      }
    }
    return;
  }
  ++accepted;
  if (!expected.accepted) {
    mismatches.push({ input, problem: "accepted, but the reference refuses it", ours });
    return;
  }
  const differing = ["href", "scheme", "host", "port"].filter((key) => ours[key] !== expected[key]);
  if (differing.length > 0) {
    mismatches.push({ input, problem: `differs in ${differing.join(", ")}`, ours, expected });
  }
});

const refused = inputs.length - accepted;
console.log(
  `url-diff: ${inputs.length} distinct inputs (${corpus.length} hand-written, the rest generated) ` +
    `against whatwg-url ${whatwgVersion}`,
);
console.log(`url-diff: accepted ${accepted}, refused ${refused} ` +
    `(${refused - refusedButValid.length} invalid for the reference as well, ` +
    `${refusedButValid.length} valid there but refused by our stricter parser)`);
if (referenceDefects > 0) {
  console.log(`url-diff: ${referenceDefects} inputs with astral characters in the user information ` +
      `compared with Node's URL there (a known whatwg-url defect)`);
}
if (showRefused) {
  for (const input of refusedButValid) console.log(`  refused: ${JSON.stringify(input)}`);
}
for (const m of mismatches.slice(0, 50)) {
  console.log(`MISMATCH ${JSON.stringify(m.input)}: ${m.problem}`);
  if (m.ours) console.log(`  ours:      ${JSON.stringify(m.ours)}`);
  if (m.expected) console.log(`  reference: ${JSON.stringify(m.expected)}`);
}
if (mismatches.length > 0) {
  console.log(`url-diff: FAILED, ${mismatches.length} mismatches`);
  process.exit(1);
}
console.log("url-diff: every accepted input agrees with the reference");
