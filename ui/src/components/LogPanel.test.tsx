import { act, render, screen } from '@testing-library/react';
import { listen } from '../bridge';
import type { BridgeEvent } from '../types';
import { CheckProviders, setReducedMotion } from '../test/checkProviders';
import { LogPanel } from './LogPanel';

vi.mock('../bridge', () => ({ listen: vi.fn(), invoke: vi.fn() }));

const LINE_PX = 20;
const VIEWPORT_PX = 150;

let emit: (payload: string) => void;
const unlisten = vi.fn(async () => {});

beforeEach(() => {
  unlisten.mockClear();
  vi.mocked(listen).mockImplementation(async (_event, handler) => {
    let id = 0;
    emit = (payload) => (handler as (e: BridgeEvent<string>) => void)({ event: 'log', id: ++id, payload });
    return unlisten;
  });
  // jsdom lays nothing out: give each line 20 px and the viewport 150 px, moved by its scroll position.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const viewport = this.closest<HTMLElement>('.mantine-ScrollArea-viewport');
    if (this === viewport) return DOMRect.fromRect({ y: 0, height: VIEWPORT_PX });
    if (this.tagName === 'P' && viewport) {
      const index = Array.from(this.parentElement!.children).indexOf(this);
      return DOMRect.fromRect({ y: index * LINE_PX - viewport.scrollTop, height: LINE_PX });
    }
    return DOMRect.fromRect();
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  setReducedMotion(false);
});

const viewport = () => document.querySelector<HTMLElement>('.mantine-ScrollArea-viewport')!;
const bottomOfLines = (count: number) => count * LINE_PX - VIEWPORT_PX;

async function renderPanel(isLoading?: boolean) {
  const view = render(<LogPanel isLoading={isLoading} />, { wrapper: CheckProviders });
  await act(async () => {});
  return view;
}

async function emitLines(lines: string[]) {
  await act(async () => lines.forEach((line) => emit(line)));
}

it('subscribes once to "log", shows every line in order of arrival, and unsubscribes on unmount', async () => {
  const { unmount } = await renderPanel();
  expect(listen).toHaveBeenCalledTimes(1);
  expect(vi.mocked(listen).mock.calls[0][0]).toBe('log');
  expect(screen.getByText('No logs yet. Run system check to see logs.')).toBeInTheDocument();

  await emitLines(['Scan started 🔍', 'Scan started 🔍', 'Storage  ok\nnext']);
  const lines = Array.from(viewport().querySelectorAll('p'), (p) => p.textContent);
  expect(lines).toEqual(['Scan started 🔍', 'Scan started 🔍', 'Storage  ok\nnext']);
  expect(screen.queryByText('No logs yet. Run system check to see logs.')).not.toBeInTheDocument();

  expect(unlisten).not.toHaveBeenCalled();
  unmount();
  await act(async () => {});
  expect(unlisten).toHaveBeenCalledTimes(1);
});

it('keeps the empty text and reports to the console when the subscription fails', async () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.mocked(listen).mockRejectedValue('Command plugin:event|listen not allowed by ACL');
  await renderPanel();
  expect(screen.getByText('No logs yet. Run system check to see logs.')).toBeInTheDocument();
  expect(error).toHaveBeenCalledWith(expect.any(String), 'Command plugin:event|listen not allowed by ACL');
});

it('covers the panel only while isLoading is true, and lines still arrive underneath', async () => {
  const { rerender } = await renderPanel(true);
  const cover = () => document.querySelector('.mantine-Skeleton-root')!;
  expect(cover()).toHaveAttribute('data-visible');
  await emitLines(['under the cover']);
  rerender(<LogPanel isLoading={false} />);
  expect(cover()).not.toHaveAttribute('data-visible');
  expect(screen.getByText('under the cover')).toBeInTheDocument();
  rerender(<LogPanel />);
  expect(cover()).not.toHaveAttribute('data-visible');
});

it('eases to the last line in 300 ms, and a wheel stops the motion where it is', async () => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'setTimeout'] });
  await renderPanel();
  await emitLines(Array.from({ length: 10 }, (_, i) => `line ${i}`));
  expect(viewport().scrollTop).toBe(0);
  await act(async () => vi.advanceTimersByTime(150));
  expect(viewport().scrollTop).toBeGreaterThan(0);
  expect(viewport().scrollTop).toBeLessThan(bottomOfLines(10));
  await act(async () => vi.advanceTimersByTime(200));
  expect(viewport().scrollTop).toBe(bottomOfLines(10));

  await emitLines(Array.from({ length: 10 }, (_, i) => `more ${i}`));
  await act(async () => vi.advanceTimersByTime(100));
  window.dispatchEvent(new WheelEvent('wheel'));
  // The motion ends on its next frame.
  await act(async () => vi.advanceTimersByTime(16));
  const stoppedAt = viewport().scrollTop;
  await act(async () => vi.advanceTimersByTime(400));
  expect(viewport().scrollTop).toBe(stoppedAt);
  expect(stoppedAt).toBeLessThan(bottomOfLines(20));

  // The next line starts a new motion from where the area stands.
  await emitLines(['latest']);
  await act(async () => vi.advanceTimersByTime(400));
  expect(viewport().scrollTop).toBe(bottomOfLines(21));
});

it('jumps to the last line at once under reduced motion', async () => {
  setReducedMotion(true);
  await renderPanel();
  await emitLines(Array.from({ length: 12 }, (_, i) => `line ${i}`));
  expect(viewport().scrollTop).toBe(bottomOfLines(12));
});
