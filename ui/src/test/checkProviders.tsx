// Providers that the check page's component tests share: translations and the toolkit.
import type { ReactNode } from 'react';
import { MantineProvider } from '@mantine/core';
import i18next from 'i18next';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { buildResources } from '../i18n/resources';
import { requirements } from '../requirements';

export { setReducedMotion } from './browserStandIns';

export const testI18n = i18next.createInstance();
void testI18n.use(initReactI18next).init({
  resources: buildResources(requirements.branding),
  lng: 'en',
  fallbackLng: 'de',
  initAsync: false,
});

export function CheckProviders({ children }: { children: ReactNode }) {
  return (
    <I18nextProvider i18n={testI18n}>
      <MantineProvider>{children}</MantineProvider>
    </I18nextProvider>
  );
}
