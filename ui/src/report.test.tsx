import { act, render, screen } from '@testing-library/react';
import { notifications } from '@mantine/notifications';
import { invoke } from './bridge';
import { NotificationHost } from './notifications';
import { saveReport } from './report';
import { CheckProviders } from './test/checkProviders';

vi.mock('./bridge', () => ({ invoke: vi.fn(), listen: vi.fn() }));

const DESKTOP = 'E:\\Users\\student\\Desktop';
const HEADERS = { headers: { path: 'report.json', options: '{"baseDir":18}' } };

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  render(<NotificationHost />, { wrapper: CheckProviders });
});

afterEach(() => act(() => notifications.clean()));

function answerWith(write: () => Promise<unknown>) {
  vi.mocked(invoke).mockImplementation(async (cmd) => {
    if (cmd === 'plugin:path|resolve_directory') return DESKTOP;
    if (cmd === 'plugin:fs|write_text_file') return write();
    throw new Error(`unexpected ${cmd}`);
  });
}

const writtenBytes = () => Array.from(vi.mocked(invoke).mock.calls[1][1] as Uint8Array);

it('before any check writes an empty file and still reports success with the full path', async () => {
  answerWith(async () => null);
  await act(() => saveReport(''));
  expect(vi.mocked(invoke).mock.calls).toEqual([
    ['plugin:path|resolve_directory', { directory: 18 }],
    ['plugin:fs|write_text_file', expect.anything(), HEADERS],
  ]);
  expect(writtenBytes()).toEqual([]);
  expect(screen.getByText('Download Successful')).toBeInTheDocument();
  expect(screen.getByText('Report has been saved to: E:\\Users\\student\\Desktop/report.json')).toBeInTheDocument();
  expect(screen.getByRole('alert')).toHaveStyle({ '--notification-color': 'var(--mantine-color-green-filled)' });
});

it('writes the raw text as UTF-8 bytes with nothing added', async () => {
  answerWith(async () => null);
  const rawJson = '{\n  "brand": "Intel® Core™",\n  "scaling_factor": 1.25\n}';
  await act(() => saveReport(rawJson));
  expect(writtenBytes()).toEqual(Array.from(new TextEncoder().encode(rawJson)));
  expect(writtenBytes().slice(-1)).toEqual(['}'.charCodeAt(0)]);
  expect(writtenBytes()).toContain(0xc2); // "®" as two bytes, not one UTF-16 unit
});

it.each([
  ['a native error text', 'failed to open file at path: E:\\Users\\student\\Desktop\\report.json with error: Access is denied. (os error 5)'],
  ['an error object', new Error('unknown path')],
])('shows the failure notification with %s', async (_, failure) => {
  answerWith(() => Promise.reject(failure));
  await act(() => saveReport('{}'));
  const text = failure instanceof Error ? failure.message : failure;
  expect(screen.getByText('Download Failed')).toBeInTheDocument();
  expect(screen.getByText(`Could not save the report file: ${text}`)).toBeInTheDocument();
  expect(screen.getByRole('alert')).toHaveStyle({ '--notification-color': 'var(--mantine-color-red-filled)' });
  expect(screen.queryByText('Download Successful')).not.toBeInTheDocument();
});

it('touches no file when the Desktop cannot be found', async () => {
  vi.mocked(invoke).mockRejectedValue('unknown path');
  await act(() => saveReport('{}'));
  expect(invoke).toHaveBeenCalledTimes(1);
  expect(screen.getByText('Could not save the report file: unknown path')).toBeInTheDocument();
});
