import { act, render, screen, within } from '@testing-library/react';
import { CheckProviders, testI18n } from '../test/checkProviders';
import { ResultsTable } from './ResultsTable';

const rows = [
  { parameter: 'RAM', currentStatus: '16 GB', expectedStatus: '>= 8 GB', passed: true },
  { parameter: 'SEB Version', currentStatus: 'Not Present', expectedStatus: '>=3.5.0', passed: false },
];

afterEach(async () => {
  await act(() => testI18n.changeLanguage('en'));
});

it('shows one row per result under translated headers, and follows the language', async () => {
  render(<ResultsTable data={rows} />, { wrapper: CheckProviders });
  const table = screen.getByRole('table');
  const cells = () => within(table).getAllByRole('row').map((row) => Array.from(row.children, (cell) => cell.textContent));
  expect(cells()).toEqual([
    ['Parameter', 'Current Status', 'Expected Status', 'Compatible'],
    ['RAM', '16 GB', '>= 8 GB', 'Yes'],
    ['SEB Version', 'Not Present', '>=3.5.0', 'No'],
  ]);

  await act(() => testI18n.changeLanguage('de'));
  expect(cells()).toEqual([
    ['Parameter', 'Aktueller Status', 'Erwarteter Status', 'Kompatibel'],
    ['RAM', '16 GB', '>= 8 GB', 'Ja'],
    ['SEB Version', 'Not Present', '>=3.5.0', 'Nein'],
  ]);
});

it('highlights the row under the pointer, draws column borders and no verdict colour', () => {
  render(<ResultsTable data={rows} />, { wrapper: CheckProviders });
  const [, passing, failing] = within(screen.getByRole('table')).getAllByRole('row');
  for (const row of [passing, failing]) {
    expect(row).toHaveAttribute('data-hover');
    expect(row.firstElementChild).toHaveAttribute('data-with-column-border');
  }
  // No colour by verdict: a passing and a failing row differ only in their texts.
  const markup = (row: HTMLElement) => row.outerHTML.replace(/>[^<]*</g, '><');
  expect(markup(passing)).toBe(markup(failing));
});
