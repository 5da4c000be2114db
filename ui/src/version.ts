// Version texts and ranges: up to four numeric segments, wildcards, pre-release and build data.

/** A numeric segment as its digits, or null for a wildcard (x, X, *). */
type Segment = string | null;

interface ParsedVersion {
  segments: Segment[]; // one to four
  preRelease: string[] | null;
}

const IDENTIFIERS = '[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*';
const PART = '(\\d+|[xX*])';
const VERSION_PATTERN = new RegExp(
  `^[vV^~<>=]*(\\d+)(?:\\.${PART}(?:\\.${PART}(?:\\.${PART})?(?:-(${IDENTIFIERS}))?(?:\\+${IDENTIFIERS})?)?)?$`,
);

function readVersion(text: string): ParsedVersion | null {
  const match = VERSION_PATTERN.exec(text);
  if (!match) return null;
  const segments: Segment[] = [];
  for (const part of match.slice(1, 5)) {
    if (part === undefined) break;
    segments.push(/^\d+$/.test(part) ? part : null);
  }
  return { segments, preRelease: match[5] === undefined ? null : match[5].split('.') };
}

function compareDigits(a: string, b: string): number {
  const x = a.replace(/^0+(?=\d)/, '');
  const y = b.replace(/^0+(?=\d)/, '');
  if (x.length !== y.length) return x.length < y.length ? -1 : 1;
  return x === y ? 0 : x < y ? -1 : 1;
}

function compareSegments(a: Segment, b: Segment): number {
  return a === null || b === null ? 0 : compareDigits(a, b);
}

function isWildcard(identifier: string): boolean {
  return identifier === 'x' || identifier === 'X' || identifier === '*';
}

/** An identifier that begins with digits counts as the number they form, written without leading zeros. */
function leadingNumber(identifier: string): string | null {
  const digits = /^\d+/.exec(identifier);
  return digits ? digits[0].replace(/^0+(?=\d)/, '') : null;
}

function compareIdentifiers(a: string, b: string): number {
  if (isWildcard(a) || isWildcard(b)) return 0;
  const x = leadingNumber(a);
  const y = leadingNumber(b);
  if (x !== null && y !== null) return compareDigits(x, y);
  const left = x ?? a;
  const right = y ?? b;
  return left === right ? 0 : left < right ? -1 : 1;
}

function comparePreReleases(a: string[], b: string[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const order = compareIdentifiers(a[i] ?? '0', b[i] ?? '0');
    if (order !== 0) return order;
  }
  return 0;
}

function segmentOrZero(version: ParsedVersion, i: number): Segment {
  return i < version.segments.length ? version.segments[i] : '0';
}

function compareParsed(a: ParsedVersion, b: ParsedVersion): number {
  for (let i = 0; i < 4; i++) {
    const order = compareSegments(segmentOrZero(a, i), segmentOrZero(b, i));
    if (order !== 0) return order;
  }
  if (a.preRelease && b.preRelease) return comparePreReleases(a.preRelease, b.preRelease);
  if (a.preRelease) return -1;
  if (b.preRelease) return 1;
  return 0;
}

/** 1 when a is the greater, -1 when b is, 0 when equal; null when either text cannot be read. */
export function compareVersionTexts(a: string, b: string): -1 | 0 | 1 | null {
  const x = readVersion(a);
  const y = readVersion(b);
  if (!x || !y) return null;
  return Math.sign(compareParsed(x, y)) as -1 | 0 | 1;
}

const ORDER_TESTS: Record<string, (order: number) => boolean> = {
  '>': (order) => order === 1,
  '>=': (order) => order >= 0,
  '=': (order) => order === 0,
  '<=': (order) => order <= 0,
  '<': (order) => order === -1,
};

function satisfiesCaretOrTilde(version: string, operator: '^' | '~', comparator: string): boolean {
  const v = readVersion(version);
  const r = readVersion(comparator);
  if (!v || !r) return false;
  const mine = [0, 1, 2].map((i) => segmentOrZero(v, i));
  const theirs = [0, 1, 2].map((i) => (i < r.segments.length ? r.segments[i] : null));
  const equalAt = (i: number) => compareSegments(mine[i], theirs[i]) === 0;

  if (r.preRelease) {
    return (
      v.preRelease !== null &&
      [0, 1, 2].every(equalAt) &&
      comparePreReleases(v.preRelease, r.preRelease) >= 0
    );
  }

  let fixed = 2;
  if (operator === '^') {
    const firstNonZero = theirs.findIndex((segment) => segment !== '0');
    fixed = firstNonZero === -1 ? 1 : firstNonZero + 1;
  }
  for (let i = 0; i < fixed; i++) if (!equalAt(i)) return false;
  for (let i = fixed; i < 3; i++) {
    const order = compareSegments(mine[i], theirs[i]);
    if (order !== 0) return order > 0;
  }
  return true;
}

function satisfiesComparator(version: string, comparator: string): boolean {
  const operator = /^[<>=~^]*/.exec(comparator)![0] || '=';
  if (operator === '^' || operator === '~') return satisfiesCaretOrTilde(version, operator, comparator);
  const test = ORDER_TESTS[operator];
  if (!test) return false;
  const order = compareVersionTexts(version, comparator);
  return order !== null && test(order);
}

function satisfiesRange(version: string, rawRange: string, hyphenExpanded: boolean): boolean {
  const range = rawRange.replace(/([<>=]+)\s+/g, '$1');
  if (range.includes('||')) {
    return range.split('||').some((piece) => satisfiesRange(version, piece, hyphenExpanded));
  }
  if (!hyphenExpanded && range.includes(' - ')) {
    const [low, high] = range.split(' - ');
    return satisfiesRange(version, `>=${low} <=${high}`, true);
  }
  if (range.includes(' ')) {
    return range
      .trim()
      .replace(/\s{2,}/g, ' ')
      .split(' ')
      .every((piece) => satisfiesComparator(version, piece));
  }
  return satisfiesComparator(version, range);
}

/** Whether the version text lies in the range text; an unreadable side is never satisfied. */
export function versionSatisfies(version: string, range: string): boolean {
  return satisfiesRange(version, range, false);
}
