// Saves the raw result as report.json on the Desktop and tells the user how it went.
import { notifications } from '@mantine/notifications';
import { invoke } from './bridge';
import { BaseDirectory } from './types';

const REPORT_FILE = 'report.json';

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Writes `rawJson` as it is at the moment of the call; never rejects. */
export async function saveReport(rawJson: string): Promise<void> {
  try {
    const desktop = await invoke<string>('plugin:path|resolve_directory', { directory: BaseDirectory.Desktop });
    await invoke('plugin:fs|write_text_file', new TextEncoder().encode(rawJson), {
      headers: {
        path: encodeURIComponent(REPORT_FILE),
        options: JSON.stringify({ baseDir: BaseDirectory.Desktop }),
      },
    });
    notifications.show({
      title: 'Download Successful',
      message: `Report has been saved to: ${desktop}/${REPORT_FILE}`,
      color: 'green',
    });
  } catch (error) {
    notifications.show({
      title: 'Download Failed',
      message: `Could not save the report file: ${errorText(error)}`,
      color: 'red',
    });
  }
}
