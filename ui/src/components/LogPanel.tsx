// The progress lines of every check since the page started, in order of arrival.
import { useEffect, useState } from 'react';
import { Card, ScrollArea, Skeleton, Stack, Text } from '@mantine/core';
import { useScrollIntoView } from '@mantine/hooks';
import { useTranslation } from 'react-i18next';
import { listen } from '../bridge';

export interface LogPanelProps {
  isLoading?: boolean;
}

export function LogPanel({ isLoading }: LogPanelProps) {
  const { t } = useTranslation();
  const [logLines, setLogLines] = useState<string[]>([]);
  // Wheel and touch-move stop the motion; reduced motion makes it a jump.
  const { scrollableRef, targetRef, scrollIntoView } = useScrollIntoView<HTMLParagraphElement, HTMLDivElement>({
    duration: 300,
  });

  useEffect(() => {
    const subscription = listen<string>('log', (event) => {
      setLogLines((lines) => [...lines, event.payload]);
    });
    subscription.catch((error) => console.error('Could not subscribe to log lines:', error));
    return () => {
      subscription
        .then((unlisten) => unlisten())
        .catch((error) => console.error('Could not unsubscribe from log lines:', error));
    };
  }, []);

  useEffect(() => {
    if (logLines.length > 0) scrollIntoView({ alignment: 'end' });
  }, [logLines, scrollIntoView]);

  return (
    <Skeleton visible={isLoading === true} radius="lg">
      <Card shadow="sm" withBorder padding="xs" radius="lg">
        <Stack gap="md">
          <Text fw={500}>{t('logs.systemLogsTitle')}</Text>
          <ScrollArea h={150} type="hover" scrollbarSize={12} scrollHideDelay={1000} offsetScrollbars viewportRef={scrollableRef}>
            {logLines.length > 0 ? (
              logLines.map((line, i) => (
                <Text key={i} size="sm" ref={i === logLines.length - 1 ? targetRef : undefined}>
                  {line}
                </Text>
              ))
            ) : (
              <Text size="sm" c="dimmed">
                {t('logs.noLogsMessage')}
              </Text>
            )}
          </ScrollArea>
        </Stack>
      </Card>
    </Skeleton>
  );
}
