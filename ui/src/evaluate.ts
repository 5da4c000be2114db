// Turns one check answer into the rows of the results table.
import type { Requirements } from './requirements';
import type { CheckedSystemInfo } from './types';
import { versionSatisfies } from './version';

export interface SystemSummary {
  os: string;
  osVersion: string | null;
  cpu: string;
  ram: number; // GB
  totalStorage: number; // GB
  freeStorage: number; // GB
  sebVersion: string | null;
  sebPath: string | null;
  screenWidth: number | null;
  screenHeight: number | null;
  scalingFactor: number;
  scriptOutput: string[] | null;
}

export interface ResultRow {
  parameter: string;
  currentStatus: string;
  expectedStatus: string;
  passed: boolean;
}

const BYTES_PER_GB = 1024 ** 3;

/** Gigabytes of 1024³ bytes, rounded half up to one decimal. */
export function bytesToGb(bytes: number): number {
  return Math.round((bytes / BYTES_PER_GB) * 10) / 10;
}

/** Shortest round-trip decimal, written out in full: never in exponent form. */
export function numberText(value: number): string {
  const text = String(value);
  const match = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!match) return text;
  const [, sign, first, rest = '', exponentText] = match;
  const digits = first + rest;
  const point = 1 + Number(exponentText); // digits before the decimal point
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  return sign + digits + '0'.repeat(point - digits.length);
}

export function summarizeSystemInfo(info: CheckedSystemInfo): SystemSummary {
  // A volume counts only when the host said plainly that it is fixed.
  const counted = info.disks.filter((disk) => disk.is_removable === false);
  const total = counted.reduce((sum, disk) => sum + disk.total_space, 0);
  const free = counted.reduce((sum, disk) => sum + disk.available_space, 0);
  return {
    os: info.os_name,
    osVersion: info.os_version,
    cpu: info.cpus.length > 0 ? info.cpus[0].brand : 'Unknown',
    ram: bytesToGb(info.total_memory),
    totalStorage: bytesToGb(total),
    freeStorage: bytesToGb(free),
    sebVersion: info.seb_version,
    sebPath: info.seb_path,
    screenWidth: info.screen_width,
    screenHeight: info.screen_height,
    scalingFactor: info.scaling_factor,
    scriptOutput: info.script_output,
  };
}

function measuredRow(parameter: string, value: unknown, minimum: number, suffix: string): ResultRow {
  const expectedStatus = `>= ${numberText(minimum)}${suffix}`;
  if (typeof value !== 'number') {
    return { parameter, currentStatus: 'Unknown', expectedStatus, passed: true };
  }
  return { parameter, currentStatus: numberText(value) + suffix, expectedStatus, passed: value >= minimum };
}

function sebRow(summary: SystemSummary, requirements: Requirements): ResultRow {
  const parameter = 'SEB Version';
  const version = summary.sebVersion;
  const wanted = requirements.software
    .find((software) => software.name === 'SEB')
    ?.os.find((os) => os.name === summary.os);
  if (!wanted) {
    return typeof version === 'string'
      ? { parameter, currentStatus: version, expectedStatus: 'Not Specified', passed: true }
      : { parameter, currentStatus: 'Not Present', expectedStatus: 'Not Specified', passed: false };
  }
  if (typeof version !== 'string') {
    return { parameter, currentStatus: 'Not Present', expectedStatus: wanted.version, passed: false };
  }
  // Installers report words after the number (such as "3.9.0.787 beta"); only the number is tested.
  const token = version.split(' ')[0];
  return { parameter, currentStatus: version, expectedStatus: wanted.version, passed: versionSatisfies(token, wanted.version) };
}

export function evaluateRequirements(summary: SystemSummary, requirements: Requirements): ResultRow[] {
  const rows: ResultRow[] = [
    {
      parameter: 'Operating System',
      currentStatus: `${summary.os} ${summary.osVersion}`,
      expectedStatus: requirements.os.map((os) => `${os.name} ${os.version}`).join(' or '),
      passed: true,
    },
    measuredRow('RAM', summary.ram, requirements.minRam, ' GB'),
    measuredRow('Free Storage', summary.freeStorage, requirements.minFreeStorage, ' GB'),
  ];

  const screen = requirements.minScreenResolution;
  if (screen) {
    const width = measuredRow('Screen Width', summary.screenWidth, screen.width, ' px');
    const height = measuredRow('Screen Height', summary.screenHeight, screen.height, ' px');
    const known = typeof summary.screenWidth === 'number' && typeof summary.screenHeight === 'number';
    rows.push(width, height, {
      parameter: 'Screen Resolution',
      currentStatus: known ? `${numberText(summary.screenWidth!)} x ${numberText(summary.screenHeight!)}` : 'Unknown',
      expectedStatus: `>= ${numberText(screen.width)} x ${numberText(screen.height)}`,
      passed: width.passed && height.passed,
    });
  }

  if (typeof requirements.minScalingFactor === 'number') {
    rows.push(measuredRow('Scaling Factor', summary.scalingFactor, requirements.minScalingFactor, 'x'));
  }

  rows.push(sebRow(summary, requirements));

  const outputs = summary.scriptOutput;
  if (Array.isArray(requirements.customScripts) && Array.isArray(outputs)) {
    requirements.customScripts.forEach((script, i) => {
      rows.push({
        parameter: `Custom Script: ${script.title}`,
        currentStatus: outputs[i] ?? '',
        expectedStatus: script.description,
        passed: true,
      });
    });
  }

  for (const software of requirements.software) {
    if (software.name === 'SEB') continue;
    const entry = software.os.find((os) => os.name === summary.os);
    if (entry) {
      rows.push({
        parameter: `Software: ${software.name}`,
        currentStatus: 'Unknown',
        expectedStatus: `Satisfies ${entry.version}`,
        passed: false,
      });
    }
  }
  return rows;
}
