// The languages the picker offers, in the order of its drop-down.
import type { ReactNode } from 'react';
import { FranceFlag, GermanyFlag, ItalyFlag, UnitedKingdomFlag } from './flags';

export interface LanguageOption {
  /** The language's name in English, shown in every language. */
  longForm: string;
  icon: ReactNode;
}

export const languageOptions = {
  de: { longForm: 'German', icon: <GermanyFlag /> },
  fr: { longForm: 'French', icon: <FranceFlag /> },
  it: { longForm: 'Italian', icon: <ItalyFlag /> },
  en: { longForm: 'English', icon: <UnitedKingdomFlag /> },
} as const satisfies Record<string, LanguageOption>;
