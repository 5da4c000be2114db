// The introduction card with the run and report buttons.
import { Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';

interface SystemCheckCardProps {
  onRunSystemCheck: () => void;
  onDownloadReport: () => void;
  isLoading?: boolean;
}

export function SystemCheckCard({ onRunSystemCheck, onDownloadReport, isLoading = false }: SystemCheckCardProps) {
  const { t } = useTranslation();
  return (
    <Card shadow="sm" withBorder padding="xl" radius="lg">
      <Stack gap="xl">
        <Title order={1} fz="3.5rem" fw={700} lh={1.3}>
          Quorvel Check
        </Title>
        <Text size="lg">{t('description')}</Text>
        <Text size="sm">{t('disclaimer')}</Text>
        <Group gap="lg">
          <Button size="md" variant="outline" radius="xl" loading={isLoading} onClick={onRunSystemCheck}>
            {t('runSystemCheck')}
          </Button>
          <Button size="md" variant="outline" radius="xl" onClick={onDownloadReport}>
            {t('downloadReport')}
          </Button>
        </Group>
      </Stack>
    </Card>
  );
}
