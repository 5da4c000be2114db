// Entry of the page script: theme, query client, translations, then the first render.
import '../fonts/circular-std.css';
// Only the styles of the components the page uses: the whole sheet is most of the page's CSS.
import '@mantine/core/styles/baseline.css';
import '@mantine/core/styles/default-css-variables.css';
import '@mantine/core/styles/global.css';
import '@mantine/core/styles/UnstyledButton.css';
import '@mantine/core/styles/VisuallyHidden.css';
import '@mantine/core/styles/Paper.css';
import '@mantine/core/styles/Popover.css';
import '@mantine/core/styles/CloseButton.css';
import '@mantine/core/styles/Overlay.css';
import '@mantine/core/styles/Loader.css';
import '@mantine/core/styles/ActionIcon.css';
import '@mantine/core/styles/Anchor.css';
import '@mantine/core/styles/AppShell.css';
import '@mantine/core/styles/Button.css';
import '@mantine/core/styles/Card.css';
import '@mantine/core/styles/Code.css';
import '@mantine/core/styles/Combobox.css';
import '@mantine/core/styles/Group.css';
import '@mantine/core/styles/Image.css';
import '@mantine/core/styles/Input.css';
import '@mantine/core/styles/Notification.css';
import '@mantine/core/styles/ScrollArea.css';
import '@mantine/core/styles/Skeleton.css';
import '@mantine/core/styles/Stack.css';
import '@mantine/core/styles/Table.css';
import '@mantine/core/styles/Text.css';
import '@mantine/core/styles/Title.css';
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
