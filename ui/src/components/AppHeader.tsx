// The fixed bar at the top: branding on the left, language and colour scheme on the right.
import { ActionIcon, AppShell, Group } from '@mantine/core';
import { IconMoonStars, IconSun } from '@tabler/icons-react';
import { BrandMark } from './BrandMark';
import { LanguagePicker } from './LanguagePicker';

export const headerHeight = 60;

interface AppHeaderProps {
  colorScheme: string;
  onToggleColorScheme: () => void;
  title: string;
  logoURL?: string;
}

export function AppHeader({ colorScheme, onToggleColorScheme, title, logoURL }: AppHeaderProps) {
  return (
    <AppShell.Header p="xs">
      <Group h="100%" justify="space-between" wrap="nowrap">
        <BrandMark title={title} logoURL={logoURL} />
        <Group gap="xs" wrap="nowrap">
          <LanguagePicker />
          <ActionIcon variant="default" size={28} onClick={onToggleColorScheme} aria-label="Toggle colour scheme">
            {colorScheme === 'dark' ? <IconSun size={24} stroke={2} /> : <IconMoonStars size={24} stroke={2} />}
          </ActionIcon>
        </Group>
      </Group>
    </AppShell.Header>
  );
}
