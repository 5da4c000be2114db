// Records as they cross the bridge between the page and the native host.

/** One logical processor. `usage` is null when the host could not form a finite value. */
export interface CpuInfo {
  brand: string;
  frequency: number; // MHz
  usage: number | null; // percent
  vendor_id: string;
  name: string;
}

/** One mount path of a fixed or removable volume; sizes in bytes. */
export interface DiskInfo {
  name: string;
  mount_point: string;
  total_space: number;
  available_space: number;
  is_removable: boolean;
  file_system: string;
}

/** The answer of `get_system_info`, members in the order the host writes them. */
export interface SystemInfo {
  total_memory: number;
  used_memory: number;
  os_name: string;
  cpus: CpuInfo[];
  disks: DiskInfo[];
  seb_version: string | null;
  seb_path: string | null;
  os_version: string | null;
  screen_width: number | null;
  screen_height: number | null;
  script_output: string[] | null;
}

/** The answer as the page keeps it: the host's members, then the display's scaling factor. */
export interface CheckedSystemInfo extends SystemInfo {
  scaling_factor: number;
}

/** One check script description sent with `get_system_info`. */
export interface CustomScript {
  title: string;
  description: string;
  windows?: string;
  macos?: string;
  linux?: string;
}

/** Arguments of `get_system_info`; `customScripts` is left out when the requirement set has none. */
export interface SystemInfoRequest {
  customScripts?: CustomScript[];
  blacklistedApps: unknown[];
}

/** What the host delivers to an event handler. */
export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/** Standard folders in the host's numbering; the page uses only the Desktop. */
export const BaseDirectory = {
  Desktop: 18,
} as const;
