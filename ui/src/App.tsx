// The page root: runs the check and composes header, card, results, log, raw result and footer.
import { AppShell, Code, Stack, useComputedColorScheme, useMantineColorScheme } from '@mantine/core';
import { useMemo } from 'react';
import { AppFooter } from './components/AppFooter';
import { AppHeader, headerHeight } from './components/AppHeader';
import { LogPanel } from './components/LogPanel';
import { ResultsTable } from './components/ResultsTable';
import { SystemCheckCard } from './components/SystemCheckCard';
import { defaultColorScheme } from './colorScheme';
import { useBorderBoxHeight } from './hooks/useBorderBoxHeight';
import { toRawJson, toResultRows, useSystemInfo } from './hooks/useSystemInfo';
import { saveReport } from './report';
import { requirements } from './requirements';

const { branding } = requirements;

export function App() {
  const { data, refetch, isLoading } = useSystemInfo();
  // Both change only with a new successful answer: the query keeps its last data when a check fails.
  const rawJson = useMemo(() => (data === undefined ? '' : toRawJson(data)), [data]);
  const resultRows = useMemo(() => (data === undefined ? [] : toResultRows(data)), [data]);

  const { setColorScheme } = useMantineColorScheme();
  // A stored "auto" counts as what the system shows now.
  const colorScheme = useComputedColorScheme(defaultColorScheme);
  const toggleColorScheme = () => setColorScheme(colorScheme === 'light' ? 'dark' : 'light');

  // The footer grows with contact lines; the content keeps clear of it so its end can always be scrolled into view.
  const [footerRef, footerHeight] = useBorderBoxHeight<HTMLElement>();

  return (
    <AppShell header={{ height: headerHeight }} footer={{ height: footerHeight }} padding="md">
      <AppHeader
        title={branding.name}
        logoURL={branding.logoURL}
        colorScheme={colorScheme}
        onToggleColorScheme={toggleColorScheme}
      />
      <AppShell.Main>
        <Stack gap="xl">
          <SystemCheckCard
            onRunSystemCheck={() => refetch().catch((error) => console.error('System check failed:', error))}
            onDownloadReport={() => saveReport(rawJson).catch((error) => console.error('Saving the report failed:', error))}
            isLoading={isLoading}
          />
          {resultRows.length > 0 ? <ResultsTable data={resultRows} /> : null}
          <LogPanel isLoading={isLoading} />
          <Code block dir="ltr">
            {rawJson}
          </Code>
        </Stack>
      </AppShell.Main>
      <AppFooter
        ref={footerRef}
        title={branding.name}
        logoURL={branding.logoURL}
        email={branding.contactEmail}
        phone={branding.contactPhone}
      />
    </AppShell>
  );
}
