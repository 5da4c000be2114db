import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { initI18n } from '../i18n/initI18n';
import { ShellProviders } from '../test/shellProviders';
import { AppFooter } from './AppFooter';
import { AppHeader } from './AppHeader';
import { SystemCheckCard } from './SystemCheckCard';

beforeAll(() => initI18n());

describe('AppHeader', () => {
  const toggle = () => screen.getByRole('button', { name: 'Toggle colour scheme' });

  it.each([
    ['dark', 'tabler-icon-sun'],
    ['light', 'tabler-icon-moon-stars'],
    ['auto', 'tabler-icon-moon-stars'],
  ])('in scheme %s shows the %s icon and calls back on click', async (scheme, iconClass) => {
    const onToggle = vi.fn();
    render(<AppHeader colorScheme={scheme} onToggleColorScheme={onToggle} title="Schule" logoURL="/icon.png" />, {
      wrapper: ShellProviders,
    });
    expect(toggle().querySelector('svg')).toHaveClass(iconClass);
    await userEvent.click(toggle());
    expect(onToggle).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('heading', { level: 5 })).toHaveTextContent('Schule');
    expect(screen.getByRole('img', { name: 'Logo' })).toHaveAttribute('src', '/icon.png');
  });

  it('shows no logo box for an empty or absent logo address', () => {
    render(
      <>
        <AppHeader colorScheme="light" onToggleColorScheme={() => {}} title="A" logoURL="" />
        <AppFooter title="B" />
      </>,
      { wrapper: ShellProviders },
    );
    expect(screen.queryByRole('img', { name: 'Logo' })).not.toBeInTheDocument();
  });
});

describe('AppFooter', () => {
  it.each([
    [{}, []],
    [{ phone: '+41 44 000 00 00' }, ['Phone: +41 44 000 00 00']],
    [{ email: 'it@schule.example', phone: '' }, ['Email: it@schule.example']],
    [{ email: 'it@schule.example', phone: '044' }, ['Email: it@schule.example', 'Phone: 044']],
  ])('with contacts %j shows the lines %j', (contacts, lines) => {
    render(<AppFooter title="Schule" logoURL="/icon.png" {...contacts} />, { wrapper: ShellProviders });
    const shown = screen.queryAllByText(/^(Email|Phone): /).map((element) => element.textContent);
    expect(shown).toEqual(lines);
  });

  it('links the name to the organisation in a new browsing context only when an address is given', () => {
    const { rerender } = render(<AppFooter title="Schule" />, { wrapper: ShellProviders });
    expect(screen.queryByRole('link')).not.toBeInTheDocument();
    rerender(<AppFooter title="Schule" orgURL="https://schule.example" />);
    const link = screen.getByRole('link', { name: 'Schule' });
    expect(link).toHaveAttribute('href', 'https://schule.example');
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
  });
});

describe('SystemCheckCard', () => {
  const buttons = () => ({
    run: screen.getByRole('button', { name: /Systemprüfung ausführen/ }),
    report: screen.getByRole('button', { name: 'Kompatibilitätsbericht herunterladen' }),
  });

  it('shows the untranslated heading and the German texts, and both buttons call back', async () => {
    const onRun = vi.fn();
    const onReport = vi.fn();
    render(<SystemCheckCard onRunSystemCheck={onRun} onDownloadReport={onReport} />, { wrapper: ShellProviders });
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Quorvel Check');
    expect(screen.getByText('Bei Fragen oder Problemen, wende dich an unseren IT-Support.')).toBeInTheDocument();
    await userEvent.click(buttons().run);
    await userEvent.click(buttons().report);
    expect(onRun).toHaveBeenCalledTimes(1);
    expect(onReport).toHaveBeenCalledTimes(1);
  });

  it('while loading disables only the run button', async () => {
    const onRun = vi.fn();
    const onReport = vi.fn();
    render(<SystemCheckCard onRunSystemCheck={onRun} onDownloadReport={onReport} isLoading />, {
      wrapper: ShellProviders,
    });
    expect(buttons().run).toBeDisabled();
    expect(buttons().run).toHaveAttribute('data-loading');
    await userEvent.click(buttons().report);
    expect(onReport).toHaveBeenCalledTimes(1);
    expect(onRun).not.toHaveBeenCalled();
  });
});
