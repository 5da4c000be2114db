// The branding's logo and name as header and footer show them.
import { Anchor, Box, Group, Image, Title } from '@mantine/core';

interface BrandMarkProps {
  title: string;
  logoURL?: string;
  /** When a non-empty text, the name links there in a new browsing context. */
  href?: string;
}

export function BrandMark({ title, logoURL, href }: BrandMarkProps) {
  const heading = <Title order={5}>{title}</Title>;
  return (
    <Group gap="xs" wrap="nowrap">
      {logoURL ? (
        <Box w={40} h={40}>
          <Image src={logoURL} alt="Logo" w="100%" h="auto" />
        </Box>
      ) : null}
      {href ? (
        <Anchor href={href} target="_blank" rel="noopener noreferrer">
          {heading}
        </Anchor>
      ) : (
        heading
      )}
    </Group>
  );
}
