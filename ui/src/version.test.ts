import { compareVersionTexts, versionSatisfies } from './version';

describe('versionSatisfies', () => {
  it.each([
    ['3.9.0.787', '>=3.5.0', true],
    ['3.5', '>=3.5.0', true],
    ['3.4.9.999', '>=3.5.0', false],
    ['3.5.0-rc1', '>=3.5.0', false],
    ['3.5.0.1-rc1', '>=3.5.0', true],
    ['3.9.0', '>=3.5.0 <4', true],
    ['4.0.0', '>=3.5.0 <4', false],
    ['3.9.0', '<3 || >=3.5', true],
    ['3.9.1', '3.5.0 - 3.9.0', false],
    ['3.9.0', '3.x', true],
    ['1.9.9', '^1.2.3', true],
    ['2.0.0', '^1.2.3', false],
    ['0.3.0', '^0.2.3', false],
    ['0.0.4', '^0.0.3', false],
    ['1.3.0', '~1.2.3', false],
    ['3.6.0-beta', '^3.5.0', true],
    ['1.2.4', '^1.2.3-beta.2', false],
    ['1.2.3-beta.11', '>1.2.3-beta.2', true],
  ])('%s in %s: %s', (version, range, expected) => {
    expect(versionSatisfies(version, range)).toBe(expected);
  });

  it.each([
    ['a blank after the operator is dropped', '3.5.0', '>= 3.5.0', true],
    ['hyphen range includes its upper end', '3.9.0', '3.5.0 - 3.9.0', true],
    ['text after a second " - " is ignored', '3.9.0', '3.5.0 - 3.9.0 - 1.0.0', true],
    ['runs of blanks separate comparators', '3.9.0', '  >=3.5.0    <4  ', true],
    ['tilde allows a higher patch', '1.2.9', '~1.2.3', true],
    ['caret on 0.0.x pins the patch', '0.0.3', '^0.0.3', true],
    ['caret with a pre-release accepts a later one', '1.2.3-beta.3', '^1.2.3-beta.2', true],
    ['caret with a pre-release needs equal segments', '1.2.4-beta.3', '^1.2.3-beta.2', false],
    ['leading v is skipped', 'v3.6', '>=v3.5.0', true],
    ['build data is never compared', '3.5.0+build.9', '=3.5.0', true],
  ])('%s', (_, version, range, expected) => {
    expect(versionSatisfies(version, range)).toBe(expected);
  });

  it.each([
    ['empty version', '', '>=3.5.0'],
    ['version starting with a blank', ' 3.9.0', '>=3.5.0'],
    ['comma-separated version', '3, 9, 0, 787', '>=3.5.0'],
    ['"=>" is no operator', '3.9.0', '=>3.5.0'],
    ['"==" is no operator', '3.9.0', '==3.5.0'],
    ['"<>" is no operator', '3.9.0', '<>3.5.0'],
    ['"~>" is no operator', '3.9.0', '~>3.5.0'],
    ['"!" cannot express inequality', '3.9.0', '!3.5.0'],
    ['pre-release needs a third segment', '3.5-rc1', '>=3.0.0'],
    ['empty range', '3.9.0', ''],
    ['five segments', '3.9.0.787.1', '>=3.5.0'],
  ])('unreadable or invalid: %s', (_, version, range) => {
    expect(versionSatisfies(version, range)).toBe(false);
  });
});

describe('compareVersionTexts', () => {
  it.each([
    ['1.2.3', '1.2.3', 0],
    ['1.10.0', '1.9.0', 1],
    ['01.2', '1.2.0.0', 0],
    ['1.x.5', '1.7.5', 0],
    ['1.2.3-alpha', '1.2.3', -1],
    ['1.2.3-beta', '1.2.3-alpha', 1],
    ['1.2.3-beta', '1.2.3-beta.0', 0],
    ['1.2.3-rc.10', '1.2.3-rc.9', 1],
    ['1.2.3-2', '1.2.3-10', -1],
    ['1.2.3-1a', '1.2.3-1b', 0],
    ['1.2.3-10', '1.2.3-9a', 1],
    ['99999999999999999999.0', '99999999999999999998.9', 1],
  ])('%s vs %s = %d', (a, b, expected) => {
    expect(compareVersionTexts(a, b)).toBe(expected);
    expect(compareVersionTexts(b, a)).toBe(-expected || 0);
  });

  it('gives null when a side cannot be read', () => {
    expect(compareVersionTexts('3.9 beta', '3.5')).toBeNull();
    expect(compareVersionTexts('3.9', 'x.5')).toBeNull();
  });
});
