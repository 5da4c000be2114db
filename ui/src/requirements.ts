// The requirement set and branding this build is judged against.
import type { CustomScript } from './types';

/** An operating system by the name the host reports in `os_name`; `version` is a range inside software entries. */
export interface OsRequirement {
  name: string;
  version: string;
}

export interface SoftwareRequirement {
  name: string;
  os: OsRequirement[];
}

export interface Branding {
  name: string;
  logoURL: string;
  disclaimerURL: string;
  defaultLanguage?: string | null;
  contactEmail?: string;
  contactPhone?: string;
}

export interface Requirements {
  os: OsRequirement[];
  minRam: number; // GB
  minFreeStorage: number; // GB
  minScreenResolution?: { width: number; height: number }; // px
  minScalingFactor?: number;
  software: SoftwareRequirement[];
  customScripts?: CustomScript[];
  branding: Branding;
  blacklistedApps: unknown[];
}

export const requirements: Requirements = {
  os: [],
  minRam: 8,
  minFreeStorage: 10,
  minScreenResolution: { width: 1280, height: 720 },
  minScalingFactor: 1,
  software: [
    {
      name: 'SEB',
      os: [
        { name: 'macos', version: '>=3.5.0' },
        { name: 'windows', version: '>=3.5.0' },
      ],
    },
  ],
  branding: {
    name: 'Meine Beispielschule',
    logoURL: '/icon.png',
    disclaimerURL: 'safeexambrowser.org',
  },
  blacklistedApps: [],
};
