// Entry of the page script: theme, query client, translations, then the first render.
import '../fonts/circular-std.css';
import '@mantine/core/styles.css';
import { DirectionProvider, MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { applyStoredColorScheme, colorSchemeManager, defaultColorScheme } from './colorScheme';
import { initI18n } from './i18n/initI18n';
import { NotificationHost } from './notifications';
import { theme } from './theme';

const queryClient = new QueryClient();
initI18n();
applyStoredColorScheme();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <QueryClientProvider client={queryClient}>
      <DirectionProvider initialDirection="ltr" detectDirection>
        <MantineProvider theme={theme} defaultColorScheme={defaultColorScheme} colorSchemeManager={colorSchemeManager}>
          <NotificationHost />
          <App />
        </MantineProvider>
      </DirectionProvider>
    </QueryClientProvider>,
  );
}
