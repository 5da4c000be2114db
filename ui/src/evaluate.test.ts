import { bytesToGb, evaluateRequirements, numberText, summarizeSystemInfo, type ResultRow } from './evaluate';
import { requirements, type Requirements } from './requirements';
import type { CheckedSystemInfo, DiskInfo } from './types';

const GB = 1024 ** 3;

function disk(total_space: number, available_space: number, is_removable: boolean): DiskInfo {
  return { name: '', mount_point: 'C:\\', total_space, available_space, is_removable, file_system: 'NTFS' };
}

function answer(overrides: Partial<CheckedSystemInfo> = {}): CheckedSystemInfo {
  return {
    total_memory: 16 * GB,
    used_memory: 4 * GB,
    os_name: 'windows',
    cpus: [{ brand: 'Ryzen 5', frequency: 3600, usage: 12.5, vendor_id: 'AuthenticAMD', name: 'CPU 1' }],
    disks: [disk(256 * GB, 100 * GB, false)],
    seb_version: '3.9.0.787',
    seb_path: 'C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe',
    os_version: '11 (22631)',
    screen_width: 1920,
    screen_height: 1080,
    script_output: null,
    scaling_factor: 1.25,
    ...overrides,
  };
}

const rowsOf = (info: CheckedSystemInfo, set: Requirements = requirements): ResultRow[] =>
  evaluateRequirements(summarizeSystemInfo(info), set);

const asTuples = (rows: ResultRow[]) => rows.map((r) => [r.parameter, r.currentStatus, r.expectedStatus, r.passed]);

describe('bytesToGb', () => {
  it.each([
    [8_536_247_501, 8],
    [8_536_247_500, 7.9],
    [10 * GB, 10],
    [0, 0],
    [17_179_869_184, 16],
  ])('%d bytes is %d GB', (bytes, gb) => {
    expect(bytesToGb(bytes)).toBe(gb);
  });
});

describe('numberText', () => {
  it.each([
    [16, '16'],
    [15.9, '15.9'],
    [1.25, '1.25'],
    [1e21, '1000000000000000000000'],
    [1.5e-7, '0.00000015'],
    [-2.5e-7, '-0.00000025'],
  ])('%d is written %s', (value, text) => {
    expect(numberText(value)).toBe(text);
  });
});

describe('evaluateRequirements', () => {
  it('passes a machine that meets every requirement, in display order', () => {
    expect(asTuples(rowsOf(answer()))).toEqual([
      ['Operating System', 'windows 11 (22631)', '', true],
      ['RAM', '16 GB', '>= 8 GB', true],
      ['Free Storage', '100 GB', '>= 10 GB', true],
      ['Screen Width', '1920 px', '>= 1280 px', true],
      ['Screen Height', '1080 px', '>= 720 px', true],
      ['Screen Resolution', '1920 x 1080', '>= 1280 x 720', true],
      ['Scaling Factor', '1.25x', '>= 1x', true],
      ['SEB Version', '3.9.0.787', '>=3.5.0', true],
    ]);
  });

  it('fails a machine below every minimum', () => {
    const info = answer({
      total_memory: 8_536_247_500,
      disks: [disk(64 * GB, 9.9 * GB, false), disk(32 * GB, 30 * GB, true)],
      seb_version: null,
      os_version: null,
      screen_width: 1024,
      screen_height: 600,
      scaling_factor: 0.9,
    });
    expect(asTuples(rowsOf(info))).toEqual([
      ['Operating System', 'windows null', '', true],
      ['RAM', '7.9 GB', '>= 8 GB', false],
      ['Free Storage', '9.9 GB', '>= 10 GB', false],
      ['Screen Width', '1024 px', '>= 1280 px', false],
      ['Screen Height', '600 px', '>= 720 px', false],
      ['Screen Resolution', '1024 x 600', '>= 1280 x 720', false],
      ['Scaling Factor', '0.9x', '>= 1x', false],
      ['SEB Version', 'Not Present', '>=3.5.0', false],
    ]);
  });

  it('counts only volumes that are plainly fixed', () => {
    const flagless = { ...disk(500 * GB, 500 * GB, false), is_removable: undefined } as unknown as DiskInfo;
    const summary = summarizeSystemInfo(
      answer({ disks: [disk(100 * GB, 10 * GB, false), disk(64 * GB, 64 * GB, true), flagless] }),
    );
    expect([summary.totalStorage, summary.freeStorage]).toEqual([100, 10]);
    expect(summarizeSystemInfo(answer({ disks: [disk(64 * GB, 64 * GB, true)] })).freeStorage).toBe(0);
    expect(summarizeSystemInfo(answer({ cpus: [] })).cpu).toBe('Unknown');
  });

  it('never fails a row for a missing screen size, but the resolution needs both sides', () => {
    const rows = rowsOf(answer({ screen_width: null, screen_height: 600 }));
    expect(asTuples(rows.slice(3, 6))).toEqual([
      ['Screen Width', 'Unknown', '>= 1280 px', true],
      ['Screen Height', '600 px', '>= 720 px', false],
      ['Screen Resolution', 'Unknown', '>= 1280 x 720', false],
    ]);
  });

  it('tests only the number before the first blank of the installed version', () => {
    const row = rowsOf(answer({ seb_version: '3.9.0.787 beta' })).at(-1)!;
    expect([row.currentStatus, row.passed]).toEqual(['3.9.0.787 beta', true]);
  });

  it('says "Not Specified" when no range exists for the operating system', () => {
    const macOnly: Requirements = { ...requirements, software: [{ name: 'SEB', os: [{ name: 'macos', version: '>=3.5.0' }] }] };
    expect(asTuples(rowsOf(answer(), macOnly).slice(-1))).toEqual([['SEB Version', '3.9.0.787', 'Not Specified', true]]);
    expect(asTuples(rowsOf(answer({ seb_version: null }), macOnly).slice(-1))).toEqual([
      ['SEB Version', 'Not Present', 'Not Specified', false],
    ]);
  });

  it('adds script and software rows after the exam browser, and drops absent screen rows', () => {
    const set: Requirements = {
      ...requirements,
      os: [
        { name: 'windows', version: '10' },
        { name: 'macos', version: '13' },
      ],
      minScreenResolution: undefined,
      minScalingFactor: undefined,
      customScripts: [
        { title: 'Firewall', description: 'Firewall on' },
        { title: 'Audio', description: 'Speaker found' },
      ],
      software: [
        ...requirements.software,
        { name: 'Zoom', os: [{ name: 'windows', version: '>=5' }] },
        { name: 'Pages', os: [{ name: 'macos', version: '>=12' }] },
      ],
    };
    expect(asTuples(rowsOf(answer({ script_output: ['enabled'] }), set))).toEqual([
      ['Operating System', 'windows 11 (22631)', 'windows 10 or macos 13', true],
      ['RAM', '16 GB', '>= 8 GB', true],
      ['Free Storage', '100 GB', '>= 10 GB', true],
      ['SEB Version', '3.9.0.787', '>=3.5.0', true],
      ['Custom Script: Firewall', 'enabled', 'Firewall on', true],
      ['Custom Script: Audio', '', 'Speaker found', true],
      ['Software: Zoom', 'Unknown', 'Satisfies >=5', false],
    ]);
    expect(rowsOf(answer({ script_output: null }), set)).toHaveLength(5);
  });
});
