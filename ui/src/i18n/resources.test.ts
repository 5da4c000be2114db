import i18n from 'i18next';
import { requirements } from '../requirements';
import { initI18n, languageStorageKey } from './initI18n';
import { languageOptions } from './languageOptions';
import { buildResources } from './resources';

const branding = { name: 'Testschule Nord', disclaimerURL: 'example.org' };

function keyPaths(value: unknown, prefix = ''): string[] {
  if (typeof value !== 'object' || value === null) return [prefix];
  return Object.entries(value).flatMap(([key, inner]) => keyPaths(inner, prefix ? `${prefix}.${key}` : key));
}

describe('translation resources', () => {
  const resources = buildResources(branding);

  it('holds the same twelve non-empty texts in all five languages, in order en, de, fr, it, ar', () => {
    expect(Object.keys(resources)).toEqual(['en', 'de', 'fr', 'it', 'ar']);
    const englishKeys = keyPaths(resources.en.translation);
    expect(englishKeys).toHaveLength(12);
    for (const { translation } of Object.values(resources)) {
      expect(keyPaths(translation)).toEqual(englishKeys);
      for (const path of englishKeys) {
        const text = path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown>)[key], translation);
        expect(typeof text === 'string' && text.length > 0).toBe(true);
      }
    }
  });

  it('writes the branding name and the requirements address into the Arabic texts only', () => {
    const arabic = resources.ar.translation;
    expect(arabic.description).toContain(`متطلبات ${branding.name}. تتيح`);
    expect(arabic.disclaimer).toContain(`المدرجة في ${branding.disclaimerURL}. حالياً`);
    for (const code of ['en', 'de', 'fr', 'it'] as const) {
      expect(JSON.stringify(resources[code])).not.toContain(branding.name);
    }
  });

  it('keeps the typographic apostrophe of the French description', () => {
    expect(resources.fr.translation.description).toContain('à l\u2019enseignement');
  });
});

describe('initI18n', () => {
  beforeAll(() => initI18n());

  it('starts in German with German as fallback, and remembers the language in local storage', async () => {
    expect(i18n.language).toBe('de');
    expect(i18n.t('runSystemCheck')).toBe('Systemprüfung ausführen');
    expect(localStorage.getItem(languageStorageKey)).toBe('de');

    await i18n.changeLanguage('it');
    expect(i18n.t('logs.noLogsMessage')).toBe('Nessun log ancora. Esegui il controllo di sistema per vedere i log.');
    expect(localStorage.getItem(languageStorageKey)).toBe('it');
  });

  it('uses the built-in branding for Arabic and reports it right to left', () => {
    expect(i18n.t('description', { lng: 'ar' })).toContain(requirements.branding.name);
    expect(i18n.dir('ar')).toBe('rtl');
    for (const code of Object.keys(languageOptions)) expect(i18n.dir(code)).toBe('ltr');
  });
});
