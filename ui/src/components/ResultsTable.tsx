// The verdict per requirement; row texts stay English, headers and yes/no follow the language.
import { Card, Table } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { ResultRow } from '../evaluate';

export interface ResultsTableProps {
  data: ResultRow[];
}

export function ResultsTable({ data }: ResultsTableProps) {
  const { t } = useTranslation();
  return (
    <Card shadow="sm" withBorder padding="xs" radius="lg">
      <Table highlightOnHover withColumnBorders>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('table.parameterHeader')}</Table.Th>
            <Table.Th>{t('table.currentStatusHeader')}</Table.Th>
            <Table.Th>{t('table.expectedStatusHeader')}</Table.Th>
            <Table.Th>{t('table.compatibleHeader')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {data.map((row, i) => (
            <Table.Tr key={i}>
              <Table.Td>{row.parameter}</Table.Td>
              <Table.Td>{row.currentStatus}</Table.Td>
              <Table.Td>{row.expectedStatus}</Table.Td>
              <Table.Td>{row.passed === true ? t('table.yes') : t('table.no')}</Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Card>
  );
}
