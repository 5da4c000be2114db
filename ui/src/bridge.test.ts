import { invoke, listen } from './bridge';

afterEach(() => {
  delete window.__QUORVEL__;
});

function fakeHost() {
  const callbacks = new Map<number, (message: unknown) => void>();
  const host = {
    invoke: vi.fn(async (cmd: string) => (cmd === 'plugin:event|listen' ? 41 : null)),
    transformCallback: vi.fn((callback: (message: unknown) => void) => {
      callbacks.set(7, callback);
      return 7;
    }),
    unregisterCallback: vi.fn((id: number) => void callbacks.delete(id)),
  };
  window.__QUORVEL__ = host;
  return { host, callbacks };
}

it('rejects with a clear text outside the program', async () => {
  await expect(invoke('get_system_info')).rejects.toThrow('native host is not available');
  await expect(listen('log', () => {})).rejects.toThrow('native host is not available');
});

it('passes the host rejection text through unchanged', async () => {
  const { host } = fakeHost();
  host.invoke.mockRejectedValueOnce('Command get_system_infoo not found');
  await expect(invoke('get_system_infoo', {})).rejects.toBe('Command get_system_infoo not found');
});

it('listens through the host callback and unlistens with the event id before dropping the callback', async () => {
  const { host, callbacks } = fakeHost();
  const handler = vi.fn();
  const unlisten = await listen<string>('log', handler);
  expect(host.invoke).toHaveBeenCalledWith('plugin:event|listen', { event: 'log', target: { kind: 'Any' }, handler: 7 }, undefined);

  callbacks.get(7)!({ event: 'log', id: 41, payload: 'Checking CPU... 🧠' });
  expect(handler).toHaveBeenCalledWith({ event: 'log', id: 41, payload: 'Checking CPU... 🧠' });

  await unlisten();
  expect(host.invoke).toHaveBeenLastCalledWith('plugin:event|unlisten', { event: 'log', eventId: 41 }, undefined);
  expect(host.unregisterCallback).toHaveBeenCalledWith(7);
  expect(host.invoke.mock.invocationCallOrder.at(-1)!).toBeLessThan(host.unregisterCallback.mock.invocationCallOrder[0]);
});

it('drops the callback when the subscription is refused', async () => {
  const { host } = fakeHost();
  host.invoke.mockRejectedValueOnce('Command plugin:event|listen not allowed by ACL');
  await expect(listen('log', () => {})).rejects.toBe('Command plugin:event|listen not allowed by ACL');
  expect(host.unregisterCallback).toHaveBeenCalledWith(7);
});
