import type { ReactNode } from 'react';
import { act, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider, onlineManager } from '@tanstack/react-query';
import { invoke } from '../bridge';
import type { CheckedSystemInfo, SystemInfo } from '../types';
import { toRawJson, toResultRows, useSystemInfo } from './useSystemInfo';

vi.mock('../bridge', () => ({ invoke: vi.fn(), listen: vi.fn() }));

const answer: SystemInfo = {
  total_memory: 17179869184,
  used_memory: 4294967296,
  os_name: 'windows',
  cpus: [{ brand: 'Intel® Core™ i5', frequency: 2400, usage: 0, vendor_id: 'GenuineIntel', name: 'CPU 1' }],
  disks: [],
  seb_version: null,
  seb_path: null,
  os_version: '11 (22631)',
  screen_width: 1920,
  screen_height: 1080,
  script_output: null,
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

// The query cache tells observers on a zero-delay timer; let it run before looking.
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

function renderQuery() {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(() => useSystemInfo(), { wrapper });
}

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  window.devicePixelRatio = 1;
});

afterEach(() => {
  vi.useRealTimers();
  onlineManager.setOnline(true);
});

it('calls nothing until refetch, then sends only blacklistedApps and adds the ratio read on arrival', async () => {
  const call = deferred<SystemInfo>();
  vi.mocked(invoke).mockReturnValue(call.promise);
  const { result } = renderQuery();
  await act(async () => {});
  expect(invoke).not.toHaveBeenCalled();
  expect(result.current.isLoading).toBe(false);

  let settled: Promise<unknown>;
  act(() => void (settled = result.current.refetch()));
  await settle();
  expect(result.current.isLoading).toBe(true);
  expect(invoke).toHaveBeenCalledWith('get_system_info', { blacklistedApps: [] });
  expect(Object.keys(vi.mocked(invoke).mock.calls[0][1] as object)).toEqual(['blacklistedApps']);

  window.devicePixelRatio = 1.25;
  await act(async () => {
    call.resolve(answer);
    await settled;
  });
  await settle();
  expect(result.current.isLoading).toBe(false);
  expect(Object.keys(result.current.data!)).toEqual([...Object.keys(answer), 'scaling_factor']);
  expect(result.current.data!.scaling_factor).toBe(1.25);
});

it('shows the loading state only while no answer is held, and abandons a running call for a new one', async () => {
  const calls = [deferred<SystemInfo>(), deferred<SystemInfo>(), deferred<SystemInfo>()];
  calls.forEach((call) => vi.mocked(invoke).mockReturnValueOnce(call.promise));
  const { result } = renderQuery();

  act(() => void result.current.refetch());
  act(() => void result.current.refetch()); // joins the first call
  expect(invoke).toHaveBeenCalledTimes(1);
  await act(async () => calls[0].resolve({ ...answer, os_version: 'first' }));
  await settle();

  act(() => void result.current.refetch());
  await settle();
  expect(result.current.isLoading).toBe(false);
  act(() => void result.current.refetch()); // abandons the second call
  expect(invoke).toHaveBeenCalledTimes(3);

  await act(async () => calls[2].resolve({ ...answer, os_version: 'third' }));
  await act(async () => calls[1].resolve({ ...answer, os_version: 'second' }));
  await settle();
  expect(result.current.data!.os_version).toBe('third');
  expect(result.current.isLoading).toBe(false);
});

it('retries a rejected call after 1 s, 2 s and 4 s, then ends silently and loads again next time', async () => {
  vi.useFakeTimers();
  vi.mocked(invoke).mockRejectedValue('invalid args `customScripts` for command `get_system_info`: bad');
  const { result } = renderQuery();

  let settled = false;
  act(() => void result.current.refetch().then(() => (settled = true)));
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(invoke).toHaveBeenCalledTimes(1);
  for (const [delay, calls] of [[1000, 2], [2000, 3], [4000, 4]]) {
    await act(() => vi.advanceTimersByTimeAsync(delay - 1));
    expect(invoke).toHaveBeenCalledTimes(calls - 1);
    expect(result.current.isLoading).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(invoke).toHaveBeenCalledTimes(calls);
  }
  await act(() => vi.advanceTimersByTimeAsync(60_000));
  expect(invoke).toHaveBeenCalledTimes(4);
  expect(settled).toBe(true);
  expect(result.current.isLoading).toBe(false);
  expect(result.current.data).toBeUndefined();

  vi.mocked(invoke).mockReturnValue(new Promise(() => {}));
  act(() => void result.current.refetch());
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(result.current.isLoading).toBe(true);
});

it('while offline, a check waits without loading and starts when the network returns', async () => {
  vi.mocked(invoke).mockResolvedValue(answer);
  const { result } = renderQuery();
  act(() => onlineManager.setOnline(false));
  act(() => void result.current.refetch());
  await settle();
  expect(invoke).not.toHaveBeenCalled();
  expect(result.current.isLoading).toBe(false);
  act(() => onlineManager.setOnline(true));
  await settle();
  expect(invoke).toHaveBeenCalledTimes(1);
  await settle();
  expect(result.current.data?.os_name).toBe('windows');
});

describe('toRawJson', () => {
  it('indents by two spaces, writes numbers shortest and text as it is, and ends on the brace', () => {
    const data: CheckedSystemInfo = {
      ...answer,
      disks: [{ name: 'Daten "D"', mount_point: 'D:\\', total_space: 1, available_space: 0, is_removable: false, file_system: 'NTFS' }],
      script_output: ['tab\there\u0001'],
      scaling_factor: 1,
    };
    expect(toRawJson(data)).toBe(
      [
        '{',
        '  "total_memory": 17179869184,',
        '  "used_memory": 4294967296,',
        '  "os_name": "windows",',
        '  "cpus": [',
        '    {',
        '      "brand": "Intel® Core™ i5",',
        '      "frequency": 2400,',
        '      "usage": 0,',
        '      "vendor_id": "GenuineIntel",',
        '      "name": "CPU 1"',
        '    }',
        '  ],',
        '  "disks": [',
        '    {',
        '      "name": "Daten \\"D\\"",',
        '      "mount_point": "D:\\\\",',
        '      "total_space": 1,',
        '      "available_space": 0,',
        '      "is_removable": false,',
        '      "file_system": "NTFS"',
        '    }',
        '  ],',
        '  "seb_version": null,',
        '  "seb_path": null,',
        '  "os_version": "11 (22631)",',
        '  "screen_width": 1920,',
        '  "screen_height": 1080,',
        '  "script_output": [',
        '    "tab\\there\\u0001"',
        '  ],',
        '  "scaling_factor": 1',
        '}',
      ].join('\n'),
    );
    expect(toRawJson({ ...answer, scaling_factor: 1.25 })).toMatch(/"disks": \[\],\n[\s\S]*"scaling_factor": 1\.25\n\}$/);
  });
});

it('toResultRows gives the eight rows of the built-in requirement set', () => {
  expect(toResultRows({ ...answer, scaling_factor: 1 }).map((row) => row.parameter)).toEqual([
    'Operating System', 'RAM', 'Free Storage', 'Screen Width', 'Screen Height', 'Screen Resolution', 'Scaling Factor', 'SEB Version',
  ]);
});
