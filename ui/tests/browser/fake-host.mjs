// A stand-in for the native host's bridge, installed before the page's script runs.

/** Runs inside the page. `answer` is the SystemInfo that get_system_info resolves with. */
function installFakeHost({ answer, logLines }) {
  const callbacks = new Map();
  const logHandlers = new Map();
  let nextId = 1;
  const calls = [];
  window.__fakeHost = { calls, files: {} };
  window.__QUORVEL__ = {
    transformCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    async invoke(cmd, args, options) {
      calls.push({ cmd, args: args instanceof Uint8Array ? [...args] : args, headers: options?.headers });
      switch (cmd) {
        case 'plugin:event|listen': {
          const eventId = nextId++;
          logHandlers.set(eventId, args.handler);
          return eventId;
        }
        case 'plugin:event|unlisten':
          logHandlers.delete(args.eventId);
          return null;
        case 'get_system_info':
          for (const line of logLines) {
            for (const [eventId, handler] of logHandlers) callbacks.get(handler)?.({ event: 'log', id: eventId, payload: line });
          }
          return structuredClone(answer);
        case 'plugin:path|resolve_directory':
          return '/home/student/Desktop';
        case 'plugin:fs|write_text_file':
          window.__fakeHost.files[decodeURIComponent(options.headers.path)] = new TextDecoder().decode(args);
          return null;
        default:
          throw `unknown command: ${cmd}`;
      }
    },
  };
}

export const sampleSystemInfo = {
  total_memory: 17179869184,
  used_memory: 6442450944,
  os_name: 'windows',
  cpus: Array.from({ length: 8 }, (_, index) => ({
    brand: 'Intel(R) Core(TM) i7-10510U CPU @ 1.80GHz',
    frequency: 2304,
    usage: index * 1.5,
    vendor_id: 'GenuineIntel',
    name: `CPU ${index}`,
  })),
  disks: [
    {
      name: 'Windows',
      mount_point: 'C:\\',
      total_space: 511101108224,
      available_space: 120259084288,
      is_removable: false,
      file_system: 'NTFS',
    },
  ],
  seb_version: '3.9.0.787',
  seb_path: 'C:\\Program Files\\SafeExamBrowser\\Application\\SafeExamBrowser.exe',
  os_version: '10 (22631)',
  screen_width: 1920,
  screen_height: 1080,
  script_output: null,
};

export async function addFakeHost(context, answer = sampleSystemInfo) {
  const logLines = ['Starting system scan... 🔍', 'Checking CPU... 🧠', 'Checking storage... 💾'];
  await context.addInitScript(installFakeHost, { answer, logLines });
}
