import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import i18n from 'i18next';
import { initI18n } from '../i18n/initI18n';
import { ShellProviders } from '../test/shellProviders';
import { LanguagePicker } from './LanguagePicker';

beforeAll(() => initI18n());

afterEach(async () => {
  await act(() => i18n.changeLanguage('de'));
});

const target = () => screen.getByRole('button');

it('replaces the start page lang with the current language and keeps the direction left to right', () => {
  document.documentElement.lang = 'en';
  render(<LanguagePicker />, { wrapper: ShellProviders });
  expect(document.documentElement).toHaveAttribute('lang', 'de');
  expect(document.documentElement).toHaveAttribute('dir', 'ltr');
  expect(screen.getByRole('img', { name: 'Germany' })).toBeInTheDocument();
});

it('lists the four languages by English name, marks the current one, and switches on choice', async () => {
  const user = userEvent.setup();
  render(<LanguagePicker />, { wrapper: ShellProviders });

  await user.click(target());
  const options = screen.getAllByRole('option');
  expect(options.map((option) => option.textContent)).toEqual(['German', 'French', 'Italian', 'English']);
  expect(options[0]).toHaveAttribute('data-combobox-active');

  await user.click(screen.getByRole('option', { name: /French/ }));
  await waitFor(() => expect(screen.queryByRole('option')).not.toBeInTheDocument());
  expect(i18n.language).toBe('fr');
  expect(document.documentElement).toHaveAttribute('lang', 'fr');
  expect(screen.getByRole('img', { name: 'France' })).toBeInTheDocument();
});

it('turns the document right to left for Arabic and shows its code, as no option matches', async () => {
  render(<LanguagePicker />, { wrapper: ShellProviders });
  await act(() => i18n.changeLanguage('ar'));
  expect(document.documentElement).toHaveAttribute('dir', 'rtl');
  expect(document.documentElement).toHaveAttribute('lang', 'ar');
  expect(target()).toHaveTextContent('ar');

  await act(() => i18n.changeLanguage('en'));
  expect(document.documentElement).toHaveAttribute('dir', 'ltr');
  expect(document.documentElement).toHaveAttribute('lang', 'en');
});

it('chooses by keyboard as well', async () => {
  const user = userEvent.setup();
  render(<LanguagePicker />, { wrapper: ShellProviders });
  target().focus();
  await user.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}{Enter}');
  await waitFor(() => expect(i18n.language).toBe('it'));
  await waitFor(() => expect(screen.queryByRole('option')).not.toBeInTheDocument());
});
