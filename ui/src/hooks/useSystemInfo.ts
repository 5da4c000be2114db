// The check query: one call of get_system_info per run, kept for the life of the page.
import { useQuery } from '@tanstack/react-query';
import { invoke } from '../bridge';
import { evaluateRequirements, summarizeSystemInfo, type ResultRow } from '../evaluate';
import { requirements } from '../requirements';
import type { CheckedSystemInfo, SystemInfo, SystemInfoRequest } from '../types';

export const systemInfoQueryKey = ['systemInfo'] as const;

function checkRequest(): SystemInfoRequest {
  // An absent script list is left out rather than sent as undefined.
  const { customScripts, blacklistedApps } = requirements;
  return customScripts === undefined ? { blacklistedApps } : { customScripts, blacklistedApps };
}

async function fetchSystemInfo(): Promise<CheckedSystemInfo> {
  const answer = await invoke<SystemInfo>('get_system_info', { ...checkRequest() });
  // Read on arrival: the user may have moved the window to another display during the check.
  return { ...answer, scaling_factor: window.devicePixelRatio };
}

export interface SystemInfoQuery {
  data: CheckedSystemInfo | undefined;
  refetch: () => Promise<unknown>;
  isLoading: boolean;
}

/** Starts only through `refetch`; retries, online mode and the rest are the query cache's defaults. */
export function useSystemInfo(): SystemInfoQuery {
  const { data, refetch, isLoading } = useQuery({
    queryKey: systemInfoQueryKey,
    queryFn: fetchSystemInfo,
    enabled: false,
  });
  return { data, refetch, isLoading };
}

/** The answer as shown and saved: two-space indentation, no final line break. */
export function toRawJson(data: CheckedSystemInfo): string {
  return JSON.stringify(data, null, 2);
}

export function toResultRows(data: CheckedSystemInfo): ResultRow[] {
  return evaluateRequirements(summarizeSystemInfo(data), requirements);
}
