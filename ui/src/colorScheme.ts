// The colour scheme outlives the program in local storage; "auto" (never written by the page) follows the system.
import { localStorageColorSchemeManager, type MantineColorScheme } from '@mantine/core';

export const defaultColorScheme = 'light' satisfies MantineColorScheme;

export const colorSchemeManager = localStorageColorSchemeManager({ key: 'quorvel-color-scheme' });

/**
 * Marks the document with the stored scheme before anything is drawn, so a dark start never flashes light.
 * This is what the toolkit's ColorSchemeScript does inline; the start page carries no inline script.
 */
export function applyStoredColorScheme(): void {
  const stored = colorSchemeManager.get(defaultColorScheme);
  const prefersDark = window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
  const scheme = stored === 'auto' ? (prefersDark ? 'dark' : 'light') : stored;
  document.documentElement.setAttribute('data-mantine-color-scheme', scheme);
}
