// Providers for the page shell's component tests: the real translations, direction and an app shell.
import { AppShell, DirectionProvider, MantineProvider } from '@mantine/core';
import type { ReactNode } from 'react';

export function ShellProviders({ children }: { children: ReactNode }) {
  return (
    <DirectionProvider initialDirection="ltr">
      {/* "test" turns off transitions and portals, so a drop-down shows at once. */}
      <MantineProvider env="test">
        <AppShell header={{ height: 60 }}>{children}</AppShell>
      </MantineProvider>
    </DirectionProvider>
  );
}
