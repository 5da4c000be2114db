// The one way from the page to the native host: commands and events.
import type { BridgeEvent } from './types';

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

interface HostBridge {
  invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __QUORVEL__?: HostBridge;
  }
}

const NO_HOST = 'the native host is not available (page opened outside Quorvel Checker)';

function host(): HostBridge {
  const bridge = window.__QUORVEL__;
  if (!bridge) throw new Error(NO_HOST);
  return bridge;
}

/** Calls a host command; rejects with the host's error text. */
export async function invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  return (await host().invoke(cmd, args, options)) as T;
}

/** Subscribes to a host event; the returned function unsubscribes. */
export async function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<() => Promise<void>> {
  const bridge = host();
  const callbackId = bridge.transformCallback((message) => handler(message as BridgeEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', {
      event,
      target: { kind: 'Any' },
      handler: callbackId,
    });
  } catch (error) {
    bridge.unregisterCallback(callbackId);
    throw error;
  }
  return async () => {
    // The host stops delivering before the callback goes, so no event hits a missing handler.
    try {
      await invoke('plugin:event|unlisten', { event, eventId });
    } finally {
      bridge.unregisterCallback(callbackId);
    }
  };
}
