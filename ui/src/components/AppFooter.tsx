// The fixed bar at the bottom: branding on the left, contact lines on the right. Its height follows its content.
import { AppShell, Group, Stack, Text } from '@mantine/core';
import type { Ref } from 'react';
import { BrandMark } from './BrandMark';

interface AppFooterProps {
  title: string;
  logoURL?: string;
  email?: string;
  phone?: string;
  orgURL?: string;
  /** Lets the page measure the bar, so the content above can keep clear of it. */
  ref?: Ref<HTMLElement>;
}

export function AppFooter({ title, logoURL, email, phone, orgURL, ref }: AppFooterProps) {
  return (
    <AppShell.Footer ref={ref} p="xs" h="auto">
      <Group justify="space-between" wrap="nowrap">
        <BrandMark title={title} logoURL={logoURL} href={orgURL} />
        <Stack gap="md">
          {email ? <Text size="sm">Email: {email}</Text> : null}
          {phone ? <Text size="sm">Phone: {phone}</Text> : null}
        </Stack>
      </Group>
    </AppShell.Footer>
  );
}
