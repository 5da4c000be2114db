// Sets up the translation facility once, before the first render.
import i18n from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import { requirements } from '../requirements';
import { buildResources } from './resources';

const fallbackLanguage = 'de';
// The detector only remembers the language here; nothing reads it back, since the start language is always given.
export const languageStorageKey = 'quorvel-language';

export function initI18n(): void {
  const { branding } = requirements;
  void i18n
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources: buildResources(branding),
      lng: branding.defaultLanguage ?? fallbackLanguage,
      fallbackLng: fallbackLanguage,
      // The resources are in memory: finish the set-up now, so the first render is already translated.
      initAsync: false,
      detection: { caches: ['localStorage'], lookupLocalStorage: languageStorageKey },
    });
}
